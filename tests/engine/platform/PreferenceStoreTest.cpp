#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::TempDir;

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
    EngineConfig cfg;
    cfg.dataDir = dir.str();
    cfg.contentDir = KB_TEST_FIXTURES;
    Engine e(cfg);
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
