// The content watch: saves found from the system's notifications, an
// editor's burst handed out once, its scratch files left out. The kernel
// queues a notification before the write returns, so no test waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/FileWatcher.h"
#include "tests/support/EngineFixture.h"

using engine::FileWatcher;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}
// Polls until a hand-out (a burst ends at the first poll that finds nothing new).
std::vector<std::string> settled(FileWatcher& w) {
    for (int i = 0; i < 3; ++i)
        if (auto f = w.poll(); !f.empty()) return f;
    return {};
}
using Files = std::vector<std::string>;
}  // namespace

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!FileWatcher::supported()) GTEST_SKIP() << "no file notifications on this platform";
        write(dir.path / "resources" / "A.json", "{}");
        write(dir.path / "settings" / "audio.json", "{}");
    }
    TempDir dir;
};

TEST_F(FileWatcherTest, QuietFolderHandsOutNothing) {
    FileWatcher w(dir.str());
    ASSERT_TRUE(w.ok()) << w.error();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(w.poll().empty());
}

TEST_F(FileWatcherTest, EditorBurstIsOneChangeHandedOutWhenItEnds) {
    FileWatcher w(dir.str());
    ASSERT_TRUE(w.ok()) << w.error();
    // A save as editors make it: a swap file, a temporary written and
    // renamed over the file, a numbered probe, a backup; then a plain
    // write of a second file in another folder.
    write(dir.path / "resources" / ".A.json.swp", "x");
    write(dir.path / "resources" / "4913", "");
    write(dir.path / "resources" / "A.json~", "{}");
    write(dir.path / "resources" / "A.json.tmp", "{\"name\": \"A\"}");
    fs::rename(dir.path / "resources" / "A.json.tmp", dir.path / "resources" / "A.json");
    write(dir.path / "settings" / "audio.json", "{\"volume\": 1}");
    EXPECT_TRUE(w.poll().empty()) << "handed out while the burst may go on";
    EXPECT_EQ(w.poll(), (Files{"resources/A.json", "settings/audio.json"}));
    EXPECT_TRUE(w.poll().empty()) << "each save once";
    // A second save of the same file is a change again, and so is a removal.
    write(dir.path / "resources" / "A.json", "{}");
    EXPECT_EQ(settled(w), (Files{"resources/A.json"}));
    fs::remove(dir.path / "settings" / "audio.json");
    EXPECT_EQ(settled(w), (Files{"settings/audio.json"}));
}

TEST_F(FileWatcherTest, FoldersMadeOrMovedInWhileWatchingAreWatched) {
    FileWatcher w(dir.str());
    ASSERT_TRUE(w.ok()) << w.error();
    fs::create_directories(dir.path / "resources" / "levels");
    EXPECT_TRUE(settled(w).empty());
    write(dir.path / "resources" / "levels" / "L1.json", "{}");
    EXPECT_EQ(settled(w), (Files{"resources/levels/L1.json"}));
    // A folder filled elsewhere and moved in: its files count as saved.
    TempDir other;
    write(other.path / "pack" / "P.json", "{}");
    fs::rename(other.path / "pack", dir.path / "resources" / "pack");
    EXPECT_EQ(settled(w), (Files{"resources/pack/P.json"}));
    write(dir.path / "resources" / "pack" / "P.json", "{\"x\": 1}");
    EXPECT_EQ(settled(w), (Files{"resources/pack/P.json"}));
}

TEST(FileWatcherNames, ScratchFilesOfEditorsAreNotContent) {
    struct Case {
        const char* name;
        bool scratch;
    };
    for (const Case& c : {Case{"Level1.json", false}, Case{"A", false}, Case{"v2.json", false}, Case{".Level1.json.swp", true},
                          Case{"Level1.json.swp", true}, Case{"Level1.json~", true}, Case{"#Level1.json#", true},
                          Case{".#Level1.json", true}, Case{"4913", true}, Case{"Level1.json.tmp", true}, Case{"", true}})
        EXPECT_EQ(FileWatcher::scratchName(c.name), c.scratch) << c.name;
}

TEST(FileWatcherErrors, MissingFolderIsNamed) {
    FileWatcher w("/nonexistent/kb-content");
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.error().find("/nonexistent/kb-content"), std::string::npos) << w.error();
    EXPECT_TRUE(w.poll().empty());
}
