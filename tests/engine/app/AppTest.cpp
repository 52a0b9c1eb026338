// Whole runs of the program (an App with every linked module registered, as
// main makes it), each in a child process of its own: a run may exit or crash.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/app/App.h"
#include "engine/content/Content.h"
#include "engine/platform/DataFolderLock.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Modules.h"

using namespace engine;
using testing_support::TempDir;

namespace {
struct RunResult {
    int exitCode = -1;
    std::string err;  // what the run wrote to stderr
    double secondsAfterSignal = 0;
};
struct RunOptions {
    rlim_t fileLimit = 0;    // > 0: files can grow to that many bytes (a full disk)
    double termAfter = 0;    // > 0: SIGTERM that many seconds after the start
    bool wholeGame = false;  // the game's program with its own content, not App::main on the fixtures
};
// Runs knockabout with `args` on the test fixtures, TMPDIR set to `tmp`.
RunResult run(std::vector<std::string> args, const TempDir& tmp, RunOptions o = {}) {
    rlim_t fileLimit = o.fileLimit;
    double termAfter = o.termAfter;
    std::string errPath = tmp.str() + "/../" + tmp.path.filename().string() + ".err";
    pid_t pid = fork();
    if (pid == 0) {
        if (fileLimit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG, as on a full disk
            rlimit lim{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        setenv("TMPDIR", tmp.str().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::freopen(errPath.c_str(), "w", stderr);
        std::vector<std::string> all = {"knockabout", "--content", KB_TEST_FIXTURES};
#ifdef KB_KNOCKABOUT
        if (o.wholeGame) all = {KB_KNOCKABOUT};
#endif
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        if (o.wholeGame) {
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            _exit(127);
        }
        App app;
        testing_support::registerModules(&app);
        int rc = app.run(int(argv.size()), argv.data());
        std::fflush(nullptr);
        _exit(rc);
    }
    RunResult r;
    int status = 0;
    if (termAfter > 0) {
        ::usleep(useconds_t(termAfter * 1e6));
        ::kill(pid, SIGTERM);
    }
    auto signalled = std::chrono::steady_clock::now();
    waitpid(pid, &status, 0);
    r.secondsAfterSignal = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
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
        {"a scene that does not exist",
         {{"build.json", R"({"scenes": ["Empty", "Nowhere"]})"}},
         "build.json: scenes[1]: scene \"Nowhere\": ",
         1},
        {"a scene named twice",
         {{"build.json", R"({"scenes": ["Empty", "Small", "Empty"]})"}},
         "build.json: scenes[2]: scene \"Empty\" is listed twice",
         1},
        {"an empty settings file", {{"settings/ads.json", ""}}, "settings/ads.json: not valid JSON", 2},
        {"a truncated settings file", {{"settings/ads.json", R"({"a": )"}}, "settings/ads.json: not valid JSON", 2},
        {"a settings file that is a folder", {{"settings/ads.json", kFolder}}, "settings/ads.json: is a folder", 2},
        {"a settings file that is a link loop", {{"settings/ads.json", kLoop}}, "settings/ads.json: is a link loop", 2},
        {"a template that contains itself",
         {{"resources/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})"}, {"scenes/Empty.json", usesLoop}},
         "Loop.json: Loop/Loop: template: template \"Loop\" contains itself",
         1,
         2},
        {"a template that contains itself through another",
         {{"resources/Loop.json", R"({"name": "Loop", "children": [{"template": "Other"}]})"},
          {"resources/Other.json", R"({"name": "Other", "children": [{"template": "Loop"}]})"},
          {"scenes/Empty.json", usesLoop}},
         "template \"Loop\" contains itself (\"Loop\" -> \"Other\" -> \"Loop\")",
         1,
         2},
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

#ifdef KB_KNOCKABOUT
// The data folder as someone else may have left it: each case is named,
// nothing outside the folder is touched, no open waits on a FIFO.
TEST(App, PlantedFilesAndFoldersInTheDataFolderAreNamedNotFollowed) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const std::string& dir, const std::string& victim)> plant;
        std::vector<std::string> args;
        int exitCode;
        std::string named;  // in stderr
    };
    auto fifo = [](const char* name) {
        return [name](const std::string& dir, const std::string&) { ASSERT_EQ(::mkfifo((dir + "/" + name).c_str(), 0600), 0); };
    };
    auto link = [](const char* name) {
        return [name](const std::string& dir, const std::string& victim) { fs::create_symlink(victim, dir + "/" + name); };
    };
    const Case cases[] = {
        {"a FIFO named network", fifo("network"), {}, 0, "network: is a FIFO"},
        {"a FIFO named knockabout.log", fifo("knockabout.log"), {"--log-file"}, 0, "knockabout.log: is a FIFO"},
        {"a FIFO named remote_config.json", fifo("remote_config.json"), {}, 0, "remote_config.json: is a FIFO"},
        {"a FIFO named analytics.jsonl", fifo("analytics.jsonl"), {}, 0, "analytics.jsonl: is a FIFO"},
        {"a FIFO named preferences.json", fifo("preferences.json"), {}, 1, "the progress of this run was not saved"},
        {"a linked knockabout.log", link("knockabout.log"), {"--log-file"}, 0, "knockabout.log: is a link"},
        {"a linked analytics.jsonl", link("analytics.jsonl"), {}, 0, "analytics.jsonl: is a link"},
        {"a linked preferences.json.tmp", link("preferences.json.tmp"), {}, 0, ""},
        {"a folder others can write",
         [](const std::string& dir, const std::string&) { ::chmod(dir.c_str(), 01777); },
         {},
         2,
         "others can write in the folder (mode 1777)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp, outside;
        std::string dir = tmp.str() + "/data", victim = outside.str() + "/victim";
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        std::ofstream(victim) << "theirs";
        ::chmod(victim.c_str(), 0644);
        c.plant(dir, victim);
        // The whole game: its services read and write these files in the first frames.
        std::vector<std::string> args = {"--headless", "--frames", "300", "--data-dir", dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = run(args, tmp, {.wholeGame = true});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (!c.named.empty()) {
            EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        }
        std::ifstream in(victim);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "theirs");
        struct stat st {};
        ASSERT_EQ(::stat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        ::chmod(dir.c_str(), 0700);
    }
}

#endif

// A second game on a folder in use stops before it reads or writes anything.
TEST(App, ASecondGameOnAFolderInUseSaysSoAndExitsOne) {
    TempDir tmp;
    std::string error;
    auto first = DataFolderLock::acquire(tmp.str(), error);
    ASSERT_TRUE(first) << error;
    RunResult r = run({"--headless", "--frames", "5", "--data-dir", tmp.str()}, tmp);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the data folder is in use by another game"), std::string::npos) << r.err;
    first.reset();
    EXPECT_EQ(run({"--headless", "--frames", "5", "--data-dir", tmp.str()}, tmp).exitCode, 0);
}

// A recording that the disk cut short is a failed run, not a success.
TEST(App, ARecordingCutShortByAFullDiskExitsOne) {
    TempDir tmp;
    std::string file = tmp.str() + "/run.jsonl";
    RunResult r = run({"--headless", "--frames", "600", "--record", file}, tmp, {.fileLimit = 4096});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("the recording is cut short"), std::string::npos) << r.err;
    EXPECT_EQ(run({"--headless", "--frames", "600", "--record", file}, tmp).exitCode, 0);
}

#ifdef KB_KNOCKABOUT
// SIGTERM ends a run soon, whatever it was doing, and what it saved is whole.
TEST(App, SigtermEndsARunWithAFifoInItsFolder) {
    TempDir tmp;
    ASSERT_EQ(::mkfifo((tmp.str() + "/network").c_str(), 0600), 0);
    RunResult r =
        run({"--headless", "--frames", "100000000", "--data-dir", tmp.str()}, tmp, {.termAfter = 1.0, .wholeGame = true});
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 128 + SIGTERM) << r.exitCode << " " << r.err;
    EXPECT_LT(r.secondsAfterSignal, 5.0);
}
#endif
