// Whole runs of App::main, each in a child process of its own (the
// program's options and engine are process-wide).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::TempDir;

namespace {
struct RunResult {
    int exitCode = -1;
    std::string err;  // what the run wrote to stderr
};
// Runs knockabout with `args` on the test fixtures, TMPDIR set to `tmp`.
RunResult run(std::vector<std::string> args, const TempDir& tmp) {
    std::string errPath = tmp.str() + "/../" + tmp.path.filename().string() + ".err";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmp.str().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::freopen(errPath.c_str(), "w", stderr);
        std::vector<std::string> all = {"knockabout", "--content", KB_TEST_FIXTURES};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        int rc = App::main(int(argv.size()), argv.data());
        std::fflush(nullptr);
        _exit(rc);
    }
    RunResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(errPath);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    std::filesystem::remove(errPath);
    return r;
}
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
}  // namespace

TEST(App, HeadlessRunRemovesItsTemporaryDataFolder) {
    TempDir tmp;
    RunResult r = run({"--headless", "--frames", "5"}, tmp);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path)) << std::filesystem::directory_iterator(tmp.path)->path();
    // A folder the player named is theirs to keep.
    std::string mine = tmp.str() + "/mine";
    r = run({"--headless", "--frames", "5", "--data-dir", mine}, tmp);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(mine));
}

TEST(App, AFailedScreenshotIsOneLineAndExitOne) {
    TempDir tmp;
    for (std::vector<std::string> shot : {std::vector<std::string>{"--frames", "3"}, {"--screenshot-frame", "2"}, {}}) {
        shot.insert(shot.begin(), {"--headless", "--screenshot", tmp.str() + "/no/such/folder/shot.png"});
        RunResult r = run(shot, tmp);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(count(r.err, "screenshot"), 1) << r.err;
    }
}

// A settings file nested far deeper than any real one is refused before
// anything walks it, with the file named; nothing overflows the stack.
TEST(App, ADeeplyNestedSettingsFileIsRefusedWithExitTwo) {
    TempDir tmp;
    std::string path = tmp.str() + "/deep.json";
    std::ofstream(path) << std::string(100000, '[') << std::string(100000, ']');
    RunResult r = run({"--headless", "--frames", "2", "--settings", path}, tmp);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("--settings " + path), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nested deeper"), std::string::npos) << r.err;
}

// A damaged content folder stops the run with exit 1 and one line naming the
// folder and the scene, whether the scene itself or a template it uses broke.
TEST(App, DamagedContentEndsTheRunWithExitOne) {
    namespace fs = std::filesystem;
    TempDir tmp;
    const std::pair<const char*, const char*> damages[] = {
        {"scenes/Empty.json", "{\"name\": \"Empty\", \"objects\": [}"},
        {"scenes/Empty.json", "{\"name\": \"Empty\", \"objects\": [{\"name\": \"A\", \"template\": \"Thing\"}]}"},
    };
    for (auto [file, text] : damages) {
        std::string dir = tmp.str() + "/content";
        fs::remove_all(dir);
        fs::copy(KB_TEST_FIXTURES, dir, fs::copy_options::recursive);
        std::ofstream(dir + "/" + file) << text;
        std::ofstream(dir + "/resources/Thing.json") << "{\"name\": \"Thing\", \"components\": [{\"type\": \"Transform\", \"x\": 1e400}]}";
        RunResult r = run({"--headless", "--frames", "30", "--content", dir}, tmp);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(count(r.err, "knockabout: the content in " + dir + " is damaged: scene \"Empty\""), 1) << r.err;
    }
}

// What the game reads before and while it starts, damaged one way at a
// time: the checker reports one error naming the file, and the game ends
// at once with an error naming it too (never a loop, never a crash).
TEST(App, ContentTheGameRefusesTheCheckerRefusesFirst) {
    namespace fs = std::filesystem;
    const char* const kFolder = "<folder>";
    const char* const kLoop = "<link to itself>";
    const char* const kGone = "<removed>";
    struct Damage {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // path -> text, or a marker
        std::string named;                                       // in the checker's error and the game's stderr
        int exitCode;
        size_t errors = 1;  // a template loop used by a scene: the loop's error and the scene's
    };
    const std::string usesLoop = R"({"name": "Empty", "objects": [{"template": "Loop"}]})";
    const Damage damages[] = {
        {"an empty content folder", {{"", kGone}}, "build.json: not found", 1},
        {"no build.json", {{"build.json", kGone}}, "build.json: not found", 1},
        {"an empty build.json", {{"build.json", ""}}, "build.json: not valid JSON", 1},
        {"a truncated build.json", {{"build.json", R"({"scenes": ["Empty")"}}, "build.json: not valid JSON", 1},
        {"a build.json without scenes", {{"build.json", R"({"scenes": []})"}}, "build.json: scenes: expected", 1},
        {"a scene that does not exist", {{"build.json", R"({"scenes": ["Empty", "Nowhere"]})"}},
         "build.json: scenes[1]: scene \"Nowhere\": ", 1},
        {"a scene named twice", {{"build.json", R"({"scenes": ["Empty", "Small", "Empty"]})"}},
         "build.json: scenes[2]: scene \"Empty\" is listed twice", 1},
        {"an empty settings file", {{"settings/ads.json", ""}}, "settings/ads.json: not valid JSON", 2},
        {"a truncated settings file", {{"settings/ads.json", R"({"a": )"}}, "settings/ads.json: not valid JSON", 2},
        {"a settings file that is a folder", {{"settings/ads.json", kFolder}}, "settings/ads.json: is a folder", 2},
        {"a settings file that is a link loop", {{"settings/ads.json", kLoop}}, "settings/ads.json: is a link loop", 2},
        {"a template that contains itself", {{"resources/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})"},
                                             {"scenes/Empty.json", usesLoop}},
         "Loop.json: Loop/Loop: template: template \"Loop\" contains itself", 1, 2},
        {"a template that contains itself through another",
         {{"resources/Loop.json", R"({"name": "Loop", "children": [{"template": "Other"}]})"},
          {"resources/Other.json", R"({"name": "Other", "children": [{"template": "Loop"}]})"}, {"scenes/Empty.json", usesLoop}},
         "template \"Loop\" contains itself (\"Loop\" -> \"Other\" -> \"Loop\")", 1, 2},
        {"a content file that is a link to itself", {{"resources/Self.json", kLoop}}, "resources/Self.json: is a link loop", 0},
    };
    TempDir tmp;
    std::string dir = tmp.str() + "/content";
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        fs::remove_all(dir);
        for (const char* sub : {"/scenes", "/resources", "/settings"}) fs::create_directories(dir + sub);
        std::ofstream(dir + "/build.json") << R"({"scenes": ["Empty", "Small"]})";
        std::ofstream(dir + "/scenes/Empty.json") << R"({"name": "Empty", "objects": []})";
        std::ofstream(dir + "/scenes/Small.json") << R"({"name": "Small", "objects": [{"name": "A", "template": "Thing"}]})";
        std::ofstream(dir + "/resources/Thing.json") << R"({"name": "Thing"})";
        std::ofstream(dir + "/settings/physics.json") << "{}";
        ASSERT_TRUE(CheckContent(dir).empty());
        for (auto& [path, text] : d.files) {
            std::string p = dir + "/" + path;
            if (text == kGone) fs::remove_all(p);
            if (text == kGone && path.empty()) fs::create_directory(p);
            else if (text == kFolder) fs::create_directory(p);
            else if (text == kLoop) fs::create_symlink(p, p);
            else if (text != kGone) std::ofstream(p) << text;
        }
        std::vector<std::string> lines;
        for (auto& e : CheckContent(dir)) lines.push_back(e.text());
        ASSERT_EQ(lines.size(), d.errors) << ::testing::PrintToString(lines);
        std::string all;
        for (auto& l : lines) all += l + "\n";
        EXPECT_EQ(count(all, d.named), 1) << all;
        RunResult r = run({"--headless", "--frames", "30", "--content", dir}, tmp);
        EXPECT_EQ(r.exitCode, d.exitCode) << r.err;
        if (d.exitCode != 0) {
            EXPECT_NE(r.err.find(d.named), std::string::npos) << r.err;
        }
    }
}
