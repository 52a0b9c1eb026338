#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "tests/support/Modules.h"

using namespace engine;

namespace {
// A command line with the engine's options, as the program's is.
struct Program {
    App app;
    Program() { testing_support::registerModules(&app); }
    CommandLine& cl() { return app.commandLine(); }
};
int parse(CommandLine& cl, std::vector<std::string> args) {
    std::vector<char*> argv;
    static std::string prog = "knockabout";
    argv.push_back(prog.data());
    for (auto& a : args) argv.push_back(a.data());
    return cl.parse(int(argv.size()), argv.data());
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
    for (auto& c : cases) {
        Program p;
        EXPECT_EQ(parse(p.cl(), c.args), c.rc) << ::testing::PrintToString(c.args);
    }
    Program p;
    EXPECT_EQ(parse(p.cl(), {"--seed", "9"}), -1);
    EXPECT_TRUE(p.cl().has("--seed"));
    EXPECT_EQ(p.cl().value("--seed"), "9");
    EXPECT_EQ(p.app.options().seed, 9u);
}

// Each program run owns its options: what one parses, another never sees.
TEST(CommandLine, TwoAppsKeepTheirOwnOptions) {
    Program a, b;
    EXPECT_EQ(parse(a.cl(), {"--seed", "9", "--headless"}), -1);
    EXPECT_EQ(a.app.options().seed, 9u);
    EXPECT_TRUE(a.app.options().headless);
    EXPECT_FALSE(b.cl().has("--seed"));
    EXPECT_EQ(b.app.options().seed, AppOptions().seed);
    EXPECT_FALSE(b.app.options().headless);
}

// main registers each module once, tests again and again: the help lists
// every option once, and the first handler stays the one that runs.
TEST(CommandLine, RegisteringTwiceIsHarmless) {
    Program p;
    testing_support::registerModules(&p.app);
    std::string help = p.cl().helpText();
    for (const char* o : {"\n  --headless ", "\n  --seed ", "\n  --record ", "\n  --replay "}) {
        size_t first = help.find(o);
        ASSERT_NE(first, std::string::npos) << o;
        EXPECT_EQ(help.find(o, first + 1), std::string::npos) << o << " listed twice";
    }
    EXPECT_EQ(parse(p.cl(), {"--seed", "4"}), -1);
    EXPECT_EQ(p.app.options().seed, 4u);
}

// An option that means nothing without another is an error, never ignored.
TEST(CommandLine, OptionsThatNeedAnotherSaySo) {
    CommandLine cl;
    cl.addOptions({
        {{"--test-leader", "", "a mode", "tests"}, [](const std::string&) { return std::string(); }},
        {{"--test-follower", "N", "a setting of that mode", "tests", "--test-leader"},
         [](const std::string&) { return std::string(); }},
    });
    EXPECT_EQ(parse(cl, {"--test-follower", "3"}), 2);
    EXPECT_EQ(parse(cl, {"--test-follower", "3", "--test-leader"}), -1);
    EXPECT_EQ(parse(cl, {"--test-leader"}), -1);
}

TEST(CommandLine, HelpListsEveryRegisteredOption) {
    Program p;
    p.cl().addOption({"--test-only-flag", "", "a flag registered by another layer", "tests"},
                     [](const std::string&) { return std::string(); });
    std::string help = p.cl().helpText();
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
    // A -1 in `frames`, `shotFrame` or `seconds` means the option was not given, and an expected
    // -1 means no frame limit. In the second row the capture at frame 42 sets the limit to 42; in
    // the third an explicit 600 wins over that same 42.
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
