/*
 * Creates the data folder with mode 0700 and keeps the files written in it at 0600. prepare
 * creates a missing folder or narrows an existing one and the game files in it, and hands back
 * text for the caller to log. ensure leaves an existing folder's mode alone, and both create
 * through the same helper. No state is held between calls: each one asks the file system afresh.
 */
#include "engine/platform/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
// True when mode grants a bit that allowed lacks: 0755 against 0700 leaves 0055, so it is wider,
// while 0500 leaves nothing and is not.
bool wider(mode_t mode, unsigned allowed) { return (mode & 0777 & ~allowed) != 0; }

std::string octal(mode_t m) { return fmt::format("{:04o}", unsigned(m & 0777)); }

// mkdir -p where only the last step is the private folder.
bool createFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::path p(dir);
    // A parent that could not be made shows up as the mkdir failure below, so ec is not looked at.
    if (p.has_parent_path() && !p.parent_path().empty()) fs::create_directories(p.parent_path(), ec);
    if (::mkdir(dir.c_str(), DataFolder::kFolderMode) != 0 && errno != EEXIST) {
        error = fmt::format("cannot create the folder: {}", std::strerror(errno));
        return false;
    }
    // The umask may have taken bits away: the mode is exactly 0700.
    ::chmod(dir.c_str(), DataFolder::kFolderMode);
    return true;
}
}  // namespace

bool DataFolder::isGameFile(const std::string& name) {
    auto endsWith = [&](std::string_view s) { return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0; };
    return name == "preferences.json" || name.rfind("preferences.json.", 0) == 0 || endsWith(".jsonl") ||
           name == "knockabout.log";
}

bool DataFolder::prepare(const std::string& dir, std::string& error, std::string& note) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        // Only a missing folder is created; another stat failure, such as a parent without search
        // permission, goes back as an error.
        if (errno != ENOENT) {
            error = fmt::format("cannot read the folder: {}", std::strerror(errno));
            return false;
        }
        return createFolder(dir, error);
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        note = fmt::format("data folder {} belongs to another user (mode {}): used as it is", dir, octal(st.st_mode));
        return true;
    }
    std::vector<std::string> tightened;
    if (wider(st.st_mode, kFolderMode) && ::chmod(dir.c_str(), kFolderMode) == 0)
        tightened.push_back(fmt::format("the folder ({})", octal(st.st_mode)));
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        struct stat fst {};
        // lstat does not follow links but chmod does: the regular-file test keeps a link named
        // like a game file from changing its target's mode.
        if (!isGameFile(name) || ::lstat(e.path().c_str(), &fst) != 0 || !S_ISREG(fst.st_mode)) continue;
        if (fst.st_uid == ::geteuid() && wider(fst.st_mode, kFileMode) && ::chmod(e.path().c_str(), kFileMode) == 0)
            tightened.push_back(fmt::format("{} ({})", name, octal(fst.st_mode)));
    }
    if (!tightened.empty())
        note = fmt::format("data folder {}: owner-only access restored on {}", dir, fmt::join(tightened, ", "));
    return true;
}

bool DataFolder::ensure(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string error;
    return createFolder(dir, error);
}

int DataFolder::openPrivate(const std::string& path, int flags) {
    // open applies kFileMode only to a file it creates, less the umask; an existing file keeps its
    // mode until the fchmod below.
    int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0) return -1;
    struct stat st {};
    // 0600 exactly: narrower than the umask allows would be as wrong as wider.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0777) != kFileMode) ::fchmod(fd, kFileMode);
    return fd;
}

bool DataFolder::touchPrivate(const std::string& path) {
    int fd = openPrivate(path, O_WRONLY | O_APPEND);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void DataFolder::tighten(const std::string& path) { ::chmod(path.c_str(), kFileMode); }

}  // namespace engine
