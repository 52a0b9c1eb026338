#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"

using namespace engine;

namespace {
int parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    static std::string prog = "knockabout";
    argv.push_back(prog.data());
    for (auto& a : args) argv.push_back(a.data());
    return CommandLine::parse(int(argv.size()), argv.data());
}
}  // namespace

TEST(CommandLine, GoodAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int rc;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "600", "--seed", "7"}, -1},
        {{"--frames=10"}, -1},
        {{"--check-content"}, -1},  // optional value
        {{"--frames", "ten"}, 2},
        {{"--frames"}, 2},
        {{"--seconds", "-1"}, 2},
        {{"--seconds", "0"}, 2},
        {{"--seconds", "inf"}, 2},  // a run that never ends
        {{"--seconds", "nan"}, 2},
        {{"--seconds", "1e400"}, 2},
        {{"--seconds", "2.5"}, -1},
        {{"--no-such-option"}, 2},
        {{"--headless=yes"}, 2},
        {{"--settings", "/no/such/file.json"}, 2},
        {{"--version"}, 0},
    };
    for (auto& c : cases) EXPECT_EQ(parse(c.args), c.rc) << ::testing::PrintToString(c.args);
    EXPECT_EQ(parse({"--seed", "9"}), -1);
    EXPECT_TRUE(CommandLine::has("--seed"));
    EXPECT_EQ(CommandLine::value("--seed"), "9");
}

// An option that means nothing without another is an error, never ignored.
TEST(CommandLine, OptionsThatNeedAnotherSaySo) {
    CommandLine::addOptions({
        {{"--test-leader", "", "a mode", "tests"}, [](const std::string&) { return std::string(); }},
        {{"--test-follower", "N", "a setting of that mode", "tests", "--test-leader"}, [](const std::string&) { return std::string(); }},
    });
    EXPECT_EQ(parse({"--test-follower", "3"}), 2);
    EXPECT_EQ(parse({"--test-follower", "3", "--test-leader"}), -1);
    EXPECT_EQ(parse({"--test-leader"}), -1);
}

TEST(CommandLine, HelpListsEveryRegisteredOption) {
    CommandLine::addOption({"--test-only-flag", "", "a flag registered by another layer", "tests"},
                           [](const std::string&) { return std::string(); });
    std::string help = CommandLine::helpText();
    for (const char* o : {"--headless", "--frames", "--seconds", "--seed", "--data-dir", "--settings", "--check-content",
                          "--help", "--version", "--test-only-flag"})
        EXPECT_NE(help.find(o), std::string::npos) << o;
}

// A headless picture needs an end; whoever else sets one keeps it.
TEST(App, HeadlessPictureRunsStopAfterTheCapturedFrame) {
    struct Case {
        bool headless;
        const char* shot;
        long frames, shotFrame;
        double seconds;
        bool claimed;
        long expect;
    };
    const Case cases[] = {
        {true, "a.png", -1, -1, -1, false, App::kPictureFrames},
        {true, "a.png", -1, 42, -1, false, 42},
        {true, "a.png", 600, 42, -1, false, 600},  // --frames stands
        {true, "a.png", -1, -1, 5, false, -1},     // so does --seconds
        {true, "a.png", -1, -1, -1, true, -1},     // the autoplay bot ends its own run
        {true, "", -1, -1, -1, false, -1},         // no picture: no limit
        {false, "a.png", -1, -1, -1, false, -1},   // a window runs until closed
    };
    for (const Case& c : cases) {
        AppOptions o;
        o.headless = c.headless;
        o.screenshot = c.shot;
        o.frames = c.frames;
        o.screenshotFrame = c.shotFrame;
        o.seconds = c.seconds;
        o.runEndsItself = c.claimed;
        EXPECT_EQ(App::pictureRunFrames(o), c.expect) << c.shot << " frames " << c.frames << " seconds " << c.seconds;
    }
}
