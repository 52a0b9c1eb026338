/*
 * Decides whether a directory can hold the game's data, and creates it with owner-only access when
 * it is missing. The strict check refuses a non-directory, another user's folder, or one that
 * group or others can write, and puts the reason in error; a folder others can merely read or
 * enter passes with a note. The lighter check wants only a directory at that path and drops the
 * reason for a failure.
 */
#include "engine/platform/DataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
// The mask drops the file type bits, so a directory's 040755 prints as 0755.
std::string octal(mode_t m) { return fmt::format("{:04o}", unsigned(m & 07777)); }

// mkdir -p where only the last step is the private folder.
bool createFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::path p(dir);
    // A failure here is not reported from ec; the mkdir below then fails and supplies the error
    // text.
    if (p.has_parent_path() && !p.parent_path().empty()) fs::create_directories(p.parent_path(), ec);
    if (::mkdir(dir.c_str(), DataFolder::kFolderMode) != 0) {
        if (errno == EEXIST) return true;  // made by someone else meanwhile: checked on the next run
        error = fmt::format("cannot create the folder: {}", std::strerror(errno));
        return false;
    }
    // The umask may have taken bits away: the mode is exactly 0700.
    ::chmod(dir.c_str(), DataFolder::kFolderMode);
    return true;
}
}  // namespace

bool DataFolder::prepare(const std::string& dir, std::string& error, std::string& note) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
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
        error = fmt::format(
            "the folder belongs to another user (uid {}, mode {}); refused: give the game a folder of "
            "its own",
            unsigned(st.st_uid), octal(st.st_mode));
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        error = fmt::format(
            "others can write in the folder (mode {}); refused: use a folder only you can write "
            "(chmod go-w), or another one",
            octal(st.st_mode));
        return false;
    }
    // Group and other write bits were refused above, so only read and search bits can remain: 0755
    // & 077 gives 055 and sets the note, 0700 gives 0.
    if (st.st_mode & 077)
        note = fmt::format(
            "data folder {} can be read by others (mode {}): used as it is; the files the game makes in "
            "it are owner-only",
            dir, octal(st.st_mode));
    return true;
}

bool DataFolder::ensure(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string error;
    return createFolder(dir, error);
}

void DataFolder::tighten(const std::string& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails S_ISREG and its target keeps its
    // mode.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::chmod(path.c_str(), kFileMode);
}

}  // namespace engine
