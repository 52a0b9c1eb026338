#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/SafeFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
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

// The temporary file is made new: a stale, world-readable one left by an
// older build, or a link planted under its name, is removed, never opened.
TEST(DataFolder, TemporaryFileOfAFlushIsMadeNewAndNeverFollowed) {
    TempDir dir, outside;
    Umask u(0);
    std::string path = dir.str() + "/preferences.json";
    touch(path + ".tmp", 0666);
    {
        PreferenceStore s(path);
        s.setInt("levelNo", 2);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(modeOf(path), 0600u);

    std::string victim = outside.str() + "/victim";
    touch(victim, 0644);
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
    PreferenceStore s(path);
    s.setInt("levelNo", 3);
    ASSERT_TRUE(s.flush());
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{}");  // neither truncated nor written
    EXPECT_EQ(modeOf(victim), 0644u);
    EXPECT_EQ(PreferenceStore(path).getInt("levelNo"), 3);
}

// Only what the game makes is made private: an existing folder of the
// player's is used with its mode, and so are the files in it.
TEST(DataFolder, ExistingFolderOfThePlayerIsUsedAsItIs) {
    TempDir root;
    std::string dir = root.str() + "/knockabout";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ::chmod(dir.c_str(), 0755);
    touch(dir + "/preferences.json", 0644);
    touch(dir + "/other.jsonl", 0666);  // another program's
    std::string error, note;
    ASSERT_TRUE(DataFolder::prepare(dir, error, note)) << error;
    EXPECT_EQ(modeOf(dir), 0755u);
    EXPECT_EQ(modeOf(dir + "/preferences.json"), 0644u);
    EXPECT_EQ(modeOf(dir + "/other.jsonl"), 0666u);
    EXPECT_NE(note.find("0755"), std::string::npos) << note;
    ::chmod(dir.c_str(), 0700);
    note.clear();
    ASSERT_TRUE(DataFolder::prepare(dir, error, note));
    EXPECT_EQ(note, "");

    touch(root.str() + "/plain", 0600);
    EXPECT_FALSE(DataFolder::prepare(root.str() + "/plain", error, note));
    EXPECT_EQ(error, "not a folder");
}

// A folder others can write in (a shared 1777 one), or another user's, is
// refused with its mode named, and left exactly as it was.
TEST(DataFolder, FolderOthersCanWriteOrAnotherUsersIsRefused) {
    struct Case {
        mode_t mode;
        bool givenAway;
        const char* why;
    };
    const Case cases[] = {
        {01777, false, "others can write in the folder (mode 1777)"},
        {0775, false, "others can write in the folder (mode 0775)"},
        {0722, false, "(mode 0722)"},
        {0700, true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.givenAway && ::geteuid() != 0) continue;  // only root can give a folder away
        TempDir root;
        std::string dir = root.str() + "/shared";
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        ::chmod(dir.c_str(), c.mode);
        touch(dir + "/preferences.json", 0666);
        if (c.givenAway) {
            ASSERT_EQ(::chown(dir.c_str(), 4242, 4242), 0);
        }
        std::string error, note;
        EXPECT_FALSE(DataFolder::prepare(dir, error, note));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(modeOf(dir), unsigned(c.mode & 0777));
        EXPECT_EQ(modeOf(dir + "/preferences.json"), 0666u);
    }
}

// Links and special files under the game's names: each named, none
// followed, none blocking (a FIFO open would wait for a writer for ever).
TEST(DataFolder, LinksAndSpecialFilesAreRefusedByName) {
    TempDir dir, outside;
    std::string victim = outside.str() + "/victim";
    touch(victim, 0644);
    std::string fifo = dir.str() + "/fifo", link = dir.str() + "/link", loop = dir.str() + "/loop", sub = dir.str() + "/sub";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    struct Case {
        std::string path, why;
    };
    const Case cases[] = {
        {fifo, "is a FIFO"},
        {link, "is a link"},
        {loop, "link"},
        {sub, "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string text, error;
        EXPECT_FALSE(SafeFile::readText(c.path, SafeFile::Links::Refuse, text, error));
        EXPECT_NE(error.find(c.path + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        error.clear();
        EXPECT_LT(SafeFile::openAppend(c.path, error), 0);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string text, error;
    EXPECT_TRUE(SafeFile::readText(link, SafeFile::Links::Follow, text, error)) << error;  // content may link
    EXPECT_FALSE(SafeFile::readText(fifo, SafeFile::Links::Follow, text, error));

    // The store: a FIFO or a link as preferences.json is left in place, and the run keeps its values in memory.
    for (const std::string& path : {fifo, link}) {
        PreferenceStore s(path);
        EXPECT_TRUE(s.memoryOnly()) << path;
        s.setInt("levelNo", 9);
        EXPECT_FALSE(s.flush());
        EXPECT_TRUE(s.unsaved());
    }
    std::ifstream in(victim);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "{}");
}

// One game per folder: the second is told the folder is in use, with the
// first one's process; the lock goes with the first.
TEST(DataFolder, SecondLockOnAFolderIsRefusedUntilTheFirstLetsGo) {
    TempDir dir;
    std::string error;
    auto first = DataFolderLock::acquire(dir.str(), error);
    ASSERT_TRUE(first) << error;
    // flock locks belong to the open file: a second open in this process conflicts as another game's would.
    EXPECT_FALSE(DataFolderLock::acquire(dir.str(), error));
    EXPECT_NE(error.find("in use by another game (process " + std::to_string(::getpid()) + ")"), std::string::npos) << error;
    first.reset();
    EXPECT_TRUE(DataFolderLock::acquire(dir.str(), error)) << error;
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
