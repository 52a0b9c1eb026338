#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::TempDir;

namespace {
unsigned modeOf(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0xffff;
}
// The process umask for one test.
struct Umask {
    mode_t old;
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
};
void touch(const std::string& p, mode_t mode) {
    std::ofstream(p) << "{}";
    ::chmod(p.c_str(), mode);
}
}  // namespace

TEST(DataFolder, FreshFolderAndFlushArePrivateWhateverTheUmask) {
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
        SCOPED_TRACE(mask);
        TempDir root;
        Umask u(mask);
        std::string dir = root.str() + "/a/knockabout", error, note;
        ASSERT_TRUE(DataFolder::prepare(dir, error, note)) << error;
        EXPECT_EQ(modeOf(dir), 0700u);
        EXPECT_EQ(note, "");
        {
            PreferenceStore s(dir + "/preferences.json");
            s.setInt("levelNo", 1);
            ASSERT_TRUE(s.flush());
        }
        EXPECT_EQ(modeOf(dir + "/preferences.json"), 0600u);
        // A folder the store makes itself (no prepare) is private too.
        PreferenceStore t(root.str() + "/b/preferences.json");
        t.setInt("levelNo", 1);
        ASSERT_TRUE(t.flush());
        EXPECT_EQ(modeOf(root.str() + "/b"), 0700u);
    }
}

// The temporary file has its mode from the moment it exists: a stale,
// world-readable one left by an older build is narrowed on its descriptor,
// before the rename gives it the real name.
TEST(DataFolder, TemporaryFileOfAFlushIsNeverWiderThan0600) {
    TempDir dir;
    Umask u(0);
    int fd = DataFolder::openPrivate(dir.str() + "/x.tmp", O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::close(fd);

    std::string path = dir.str() + "/preferences.json";
    touch(path + ".tmp", 0666);
    PreferenceStore s(path);
    s.setInt("levelNo", 2);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(DataFolder, WiderFolderAndGameFilesAreTightenedWithOneNote) {
    TempDir root;
    std::string dir = root.str() + "/knockabout";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ::chmod(dir.c_str(), 0755);
    for (const char* f : {"preferences.json", "preferences.json.damaged-1", "analytics.jsonl", "knockabout.log"})
        touch(dir + "/" + f, 0644);
    touch(dir + "/notes.txt", 0644);  // not the game's: left as it is
    std::string error, note;
    ASSERT_TRUE(DataFolder::prepare(dir, error, note)) << error;
    EXPECT_EQ(modeOf(dir), 0700u);
    for (const char* f : {"preferences.json", "preferences.json.damaged-1", "analytics.jsonl", "knockabout.log"}) {
        EXPECT_EQ(modeOf(dir + "/" + f), 0600u) << f;
        EXPECT_NE(note.find(f), std::string::npos) << note;
    }
    EXPECT_EQ(modeOf(dir + "/notes.txt"), 0644u);
    EXPECT_NE(note.find("0755"), std::string::npos) << note;
    note.clear();
    ASSERT_TRUE(DataFolder::prepare(dir, error, note));
    EXPECT_EQ(note, "");  // nothing to say the second time

    touch(root.str() + "/plain", 0600);
    EXPECT_FALSE(DataFolder::prepare(root.str() + "/plain", error, note));
    EXPECT_EQ(error, "not a folder");
}

TEST(DataFolder, FolderOfAnotherUserIsUsedAsItIsAndReported) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    TempDir root;
    std::string dir = root.str() + "/shared";
    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
    ::chmod(dir.c_str(), 0777);
    touch(dir + "/preferences.json", 0644);
    ASSERT_EQ(::chown(dir.c_str(), 4242, 4242), 0);
    ASSERT_EQ(::chown((dir + "/preferences.json").c_str(), 4242, 4242), 0);
    std::string error, note;
    ASSERT_TRUE(DataFolder::prepare(dir, error, note)) << error;
    EXPECT_NE(note.find("another user"), std::string::npos) << note;
    EXPECT_EQ(modeOf(dir), 0777u);
    EXPECT_EQ(modeOf(dir + "/preferences.json"), 0644u);
}

TEST(DataFolder, DamagedCopyIsPrivate) {
    TempDir dir;
    std::string path = dir.str() + "/preferences.json";
    touch(path, 0644);
    std::ofstream(path) << "{\"int\": ";  // torn
    PreferenceStore s(path);
    int copies = 0;
    for (auto& f : std::filesystem::directory_iterator(dir.path))
        if (f.path().filename().string().find("damaged") != std::string::npos) {
            ++copies;
            EXPECT_EQ(modeOf(f.path().string()), 0600u);
        }
    EXPECT_EQ(copies, 1);
}
