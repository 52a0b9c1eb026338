// Whole runs of the program (an App with every linked module registered, as
// main makes it), each in a child process of its own: a run may exit or crash.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/App.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Modules.h"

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
        App app;
        testing_support::registerModules(&app);
        int rc = app.run(int(argv.size()), argv.data());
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
