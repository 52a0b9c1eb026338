#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::TempDir;

namespace {
// An engine on the test fixtures whose store lives in `dir`.
EngineConfig engineIn(const TempDir& dir) {
    EngineConfig cfg;
    cfg.dataDir = dir.str();
    cfg.contentDir = KB_TEST_FIXTURES;
    return cfg;
}
}  // namespace

TEST(PreferenceStore, DefaultsWritesSeenAtOnceAndRoundTripAcrossARestart) {
    TempDir dir;
    std::string path = dir.str() + "/preferences.json";
    {
        PreferenceStore s(path);
        EXPECT_EQ(s.getInt("levelNo", 0), 0);
        EXPECT_EQ(s.getString("tROASOPEN_AD", "0"), "0");
        s.setInt("levelNo", 7);
        s.setString("name", "Zombie");
        EXPECT_EQ(s.getInt("levelNo", 0), 7);
        EXPECT_EQ(s.getString("levelNo", "x"), "x");  // wrong type reads the default
    }
    PreferenceStore again(path);
    EXPECT_EQ(again.getInt("levelNo", 0), 7);
    EXPECT_EQ(again.getString("name"), "Zombie");
}

TEST(PreferenceStore, PendingWritesReachTheFileWithinASecond) {
    TempDir dir;
    Engine e(engineIn(dir));
    PreferenceStore::SetInt("levelNo", 3);
    e.RunFor(1.0);
    PreferenceStore other(dir.str() + "/preferences.json");
    EXPECT_EQ(other.getInt("levelNo", 0), 3);
}

TEST(PreferenceStore, DamagedFileIsMovedAsideAndDefaultsUsed) {
    TempDir dir;
    std::string path = dir.str() + "/preferences.json";
    std::ofstream(path) << "{\"int\": {\"levelNo\": 4";  // torn
    PreferenceStore s(path);
    EXPECT_EQ(s.getInt("levelNo", 1), 1);
    int aside = 0;
    for (auto& f : std::filesystem::directory_iterator(dir.path))
        if (f.path().filename().string().find("damaged") != std::string::npos) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST(PreferenceStore, KilledDuringFlushLoopsLeavesOldOrNewValues) {
    TempDir dir;
    std::string path = dir.str() + "/preferences.json";
    for (int round = 0; round < 12; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PreferenceStore s(path);
            for (int i = 1;; ++i) {
                // Every value written carries the same generation number.
                for (int k = 0; k < 50; ++k) s.setInt("k" + std::to_string(k), i);
                s.flush();
            }
        }
        usleep(useconds_t(2000 + round * 1500));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!std::filesystem::exists(path)) continue;  // killed before the first rename
        std::ifstream f(path);
        nlohmann::json j;
        ASSERT_NO_THROW(j = nlohmann::json::parse(f)) << "round " << round;
        int gen = j["int"]["k0"].get<int>();
        for (int k = 0; k < 50; ++k) EXPECT_EQ(j["int"]["k" + std::to_string(k)].get<int>(), gen);
    }
}

namespace {
// Log lines of a kind raised while it lives.
struct LogLines {
    std::vector<std::string> lines;
    LogKind kind;
    explicit LogLines(LogKind k) : kind(k) {
        Log::onMessage().add(this, [this](const std::string& m, LogKind k2) {
            if (k2 == kind) lines.push_back(m);
        });
    }
    ~LogLines() { Log::onMessage().removeAll(this); }
};
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

// One bad value costs its own key, never the file: every other value stays.
TEST(PreferenceStore, OneBadValueIsDroppedAloneWithAWarning) {
    struct Case {
        std::string section;
        std::string bad;
    };
    auto deep = [](int n, const std::string& open, const std::string& close) {
        std::string s;
        for (int i = 0; i < n; ++i) s += open;
        s += "1";
        for (int i = 0; i < n; ++i) s += close;
        return s;
    };
    const Case cases[] = {
        // Deeper than any reader goes: the key alone is dropped, and the warning quotes a little of it.
        {"int", deep(100000, "[", "]")},
        {"string", deep(100000, "{\"a\": ", "}")},
        {"float", deep(200, "[", "]")},  // within the limit, but no number
        {"int", "\"" + std::string(1 << 20, 'x') + "\""},
        {"float", "1e39"},   // past the float range: would load as infinity
        {"float", "1e400"},  // past the double range: would fail the whole parse
        {"float", "-1e400"},
        {"float", "null"},  // what an infinity was once written back as
        {"float", "\"fast\""},
        {"int", "1e308"},  // an int-valued number far outside int
        {"int", "2147483648"},
        {"int", "1.5"},
        {"int", "true"},
        {"int", "[1]"},
        {"string", "7"},
    };
    for (auto& c : cases) {
        TempDir dir;
        std::string path = dir.str() + "/preferences.json";
        auto in = [&](std::string sec, std::string good) { return good + (sec == c.section ? std::string(", \"bad\": ") + c.bad : ""); };
        write(path, "{\"format\": 1, \"int\": {" + in("int", "\"levelNo\": 41") + "}, \"string\": {" +
                        in("string", "\"tROASOPEN_AD\": \"0.25\"") + "}, \"float\": {" + in("float", "\"volume\": 0.5") + "}}");
        LogLines warnings(LogKind::Warning);
        PreferenceStore s(path);
        SCOPED_TRACE(fmt::format("{} {}", c.section, c.bad.substr(0, 40)));
        EXPECT_FALSE(s.hasKey("bad"));
        EXPECT_FALSE(s.memoryOnly());
        EXPECT_EQ(warnings.lines.size(), 1u);
        if (!warnings.lines.empty()) {
            EXPECT_NE(warnings.lines[0].find("\"bad\" dropped"), std::string::npos) << warnings.lines[0];
            EXPECT_LT(warnings.lines[0].size(), 300u) << "a value is quoted briefly, never whole";
        }
        // The file was not called damaged: nothing moved aside.
        int files = 0;
        for (auto& f : std::filesystem::directory_iterator(dir.path)) files += f.path().filename() == "preferences.json" ? 0 : 1;
        EXPECT_EQ(files, 0);
        EXPECT_EQ(s.getInt("levelNo", 0), 41);
        EXPECT_EQ(s.getString("tROASOPEN_AD"), "0.25");
        EXPECT_FLOAT_EQ(s.getFloat("volume"), 0.5f);
    }
}

TEST(PreferenceStore, NonFiniteFloatsAreRefusedAndIntReadsOfFloatsSaturate) {
    TempDir dir;
    std::string path = dir.str() + "/preferences.json";
    {
        PreferenceStore s(path);
        s.setFloat("volume", 0.5f);
        LogLines warnings(LogKind::Warning);
        for (float bad : {INFINITY, -INFINITY, NAN}) s.setFloat("volume", bad);
        EXPECT_EQ(warnings.lines.size(), 3u);
        EXPECT_FLOAT_EQ(s.getFloat("volume"), 0.5f);
        s.setFloat("big", 3e38f);
        s.setFloat("small", -3e38f);
        EXPECT_EQ(s.getInt("big"), INT_MAX);  // not undefined behaviour
        EXPECT_EQ(s.getInt("small"), INT_MIN);
        EXPECT_EQ(s.getInt("volume"), 0);
    }
    PreferenceStore again(path);  // what was written reads back whole
    EXPECT_FLOAT_EQ(again.getFloat("volume"), 0.5f);
    EXPECT_FLOAT_EQ(again.getFloat("big"), 3e38f);
}

// A file the run cannot read is not damaged: it stays as it is, untouched
// by later writes, and the run says so once.
TEST(PreferenceStore, UnreadableFileStaysInPlaceAndTheRunGoesOnInMemory) {
    TempDir dir;
    std::string path = dir.str() + "/preferences.json";
    const std::string newer = R"({"format": 2, "int": {"levelNo": 22}, "tables": [1, 2]})";
    std::string outside = dir.str() + "-outside.json";
    write(outside, R"({"int": {"levelNo": 9}})");
    std::vector<std::function<void()>> makeUnreadable = {
        [&] { std::filesystem::create_directory(path); },         // a folder where the file should be
        [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },      // would block a plain open for ever
        [&] { std::filesystem::create_symlink(outside, path); },  // leads out of the data folder
        [&] { write(path, newer); },                              // a newer version's: never written back as an older format
    };
    if (::geteuid() != 0)  // root reads a mode-000 file anyway
        makeUnreadable.push_back([&] {
            write(path, R"({"int": {"levelNo": 9}})");
            std::filesystem::permissions(path, std::filesystem::perms::none);
        });
    for (auto& make : makeUnreadable) {
        std::filesystem::remove_all(path);
        make();
        LogLines errors(LogKind::Error);
        {
            PreferenceStore s(path);
            EXPECT_TRUE(s.memoryOnly());
            s.setInt("levelNo", 3);
            EXPECT_EQ(s.getInt("levelNo"), 3);
            EXPECT_FALSE(s.flush());
            s.tick(100.0);
        }
        EXPECT_EQ(errors.lines.size(), 1u);
        if (!errors.lines.empty()) {
            EXPECT_NE(errors.lines[0].find("in memory"), std::string::npos) << errors.lines[0];
        }
        int others = 0;
        for (auto& f : std::filesystem::directory_iterator(dir.path)) others += f.path().filename() == "preferences.json" ? 0 : 1;
        EXPECT_EQ(others, 0);  // nothing moved aside, no temporary left
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    }
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), newer);
    EXPECT_EQ(PreferenceStore(path).getInt("levelNo"), 22);  // what it knows of a newer file, it reads
    std::filesystem::remove(outside);
}

// A folder that refuses writes (here: a folder where the temporary file
// goes) costs one error line, not one a frame, and is retried with a
// growing delay until it works again.
TEST(PreferenceStore, FailedWriteIsReportedOnceAndRetriedWithBackOff) {
    TempDir dir;
    Engine e(engineIn(dir));
    std::string tmp = dir.str() + "/preferences.json.tmp";
    std::filesystem::create_directory(tmp);
    LogLines errors(LogKind::Error);
    PreferenceStore& s = PreferenceStore::of(e);
    s.setInt("levelNo", 5);
    e.RunFor(2.0);
    double first = s.retryDelay();
    EXPECT_GT(first, 0);
    for (int i = 0; i < 8; ++i) {
        s.setInt("levelNo", 6 + i);  // a write each round: still not a line each
        e.RunFor(10.0);
    }
    EXPECT_GT(s.retryDelay(), first);
    EXPECT_LE(s.retryDelay(), 60.0);
    EXPECT_EQ(errors.lines.size(), 1u);
    std::filesystem::remove(tmp);
    e.RunFor(61.0);
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(s.retryDelay(), 0);
    EXPECT_EQ(PreferenceStore(dir.str() + "/preferences.json").getInt("levelNo"), 13);
    EXPECT_EQ(errors.lines.size(), 1u);
}

// A save of what the file already holds writes nothing (no file, no sync);
// any real change is written and reads back after a restart.
TEST(PreferenceStore, OnlyChangedValuesAreWritten) {
    struct Case {
        const char* what;
        std::function<void(PreferenceStore&)> edit;
        bool written;
    };
    const Case cases[] = {
        {"same int", [](PreferenceStore& s) { s.setInt("levelNo", 2); }, false},
        {"same text", [](PreferenceStore& s) { s.setString("name", "Zombie"); }, false},
        {"same float", [](PreferenceStore& s) { s.setFloat("volume", 0.0f); }, false},
        {"changed and back", [](PreferenceStore& s) { s.setInt("levelNo", 3), s.setInt("levelNo", 2); }, false},
        {"changed int", [](PreferenceStore& s) { s.setInt("levelNo", 3); }, true},
        {"new key", [](PreferenceStore& s) { s.setInt("Theme", 0); }, true},
        {"-0 over 0", [](PreferenceStore& s) { s.setFloat("volume", -0.0f); }, true},
        {"float over an equal int", [](PreferenceStore& s) { s.setFloat("levelNo", 2.0f); }, true},
    };
    auto inode = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.str() + "/preferences.json";
        PreferenceStore s(path);
        s.setInt("levelNo", 2);
        s.setString("name", "Zombie");
        s.setFloat("volume", 0.0f);
        ASSERT_TRUE(s.flush());
        ino_t before = inode(path);
        c.edit(s);
        EXPECT_TRUE(s.flush()) << c.what;
        EXPECT_FALSE(s.dirty()) << c.what;
        EXPECT_EQ(inode(path) != before, c.written) << c.what;
        // What a restart reads is what this store holds, written or not.
        PreferenceStore again(path);
        EXPECT_EQ(again.getInt("levelNo", -1), s.getInt("levelNo", -2)) << c.what;
        EXPECT_EQ(again.getInt("Theme", -1), s.getInt("Theme", -1)) << c.what;
        EXPECT_EQ(std::signbit(again.getFloat("volume", 1)), std::signbit(s.getFloat("volume", 1))) << c.what;
    }
}
