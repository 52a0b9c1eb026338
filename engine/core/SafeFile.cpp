/*
 * Opens, reads and replaces files at paths where something other than a plain file may sit. The
 * opening methods return a descriptor the caller must close, or -1 with an error text that starts
 * with the path. An existing file goes through regularOnly before its content is read or changed,
 * while new files come from createExclusive, which fails if the name is taken. replace combines
 * createNew and writeAll to fill a temporary next to the target and then renames it into place. No
 * state is kept between calls except errno, which carries the failure code from step to step.
 */
#include "engine/core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {
const char* kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISLNK(m)) return "a link";
    return "not a regular file";
}

// The reason an open failed, in the words a player can act on.
std::string why(const std::string& path, int err, SafeFile::Links links) {
    // lstat looks at the link itself, where stat would describe its target. It may overwrite
    // errno, so the code to explain arrives as a parameter.
    struct stat st {};
    bool seen = ::lstat(path.c_str(), &st) == 0;
    if (err == ENOENT) return path + ": not found";
    // O_NOFOLLOW on a link and a genuine loop both fail with ELOOP; the lstat result tells them
    // apart.
    if (err == ELOOP && links == SafeFile::Links::Refuse && seen && S_ISLNK(st.st_mode))
        return path + ": is a link; links in the data folder are not followed";
    if (err == ELOOP) return path + ": is a link loop (too many levels of links)";
    // ENXIO comes from opening a FIFO for writing with no reader, or a socket; EISDIR from opening
    // a folder for writing.
    if ((err == ENXIO || err == EISDIR) && seen) return path + ": is " + kindOf(st.st_mode) + ", not a regular file";
    return path + ": " + std::strerror(err);
}

// Keeps fd when it is a regular file and makes it blocking again; else
// closes it with the error set.
int regularOnly(int fd, const std::string& path, std::string& error) {
    struct stat st {};
    // Asks the descriptor, not the path, so the answer holds for the opened file even if the name
    // is swapped meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = path + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = path + ": is " + std::string(kindOf(st.st_mode)) + ", not a regular file";
    } else {
        int fl = ::fcntl(fd, F_GETFL);
        // Clears one bit only, so O_APPEND set by openAppend survives.
        if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    // close may change errno, so callers get one fixed code for a refused file.
    errno = EINVAL;
    return -1;
}

int nofollow(SafeFile::Links links) { return links == SafeFile::Links::Refuse ? O_NOFOLLOW : 0; }

// Creates path 0600, never through a link; -1 with errno EEXIST when taken.
int createExclusive(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, SafeFile::kFileMode);
    // Exactly 0600, whatever the umask took away.
    if (fd >= 0) ::fchmod(fd, SafeFile::kFileMode);
    return fd;
}
}  // namespace

int SafeFile::openRead(const std::string& path, Links links, std::string& error, bool* missing) {
    if (missing) *missing = false;
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before regularOnly
    // could refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | nofollow(links));
    if (fd < 0) {
        int err = errno;
        if (missing) *missing = err == ENOENT;
        error = why(path, err, links);
        errno = err;
        return -1;
    }
    return regularOnly(fd, path, error);
}

bool SafeFile::readText(const std::string& path, Links links, std::string& out, std::string& error, bool* missing,
                        size_t maxBytes) {
    int fd = openRead(path, links, error, missing);
    if (fd < 0) return false;
    std::string text;
    char buf[65536];
    // The cap is applied to each read: with maxBytes 100000 the first asks for 65536 bytes and the
    // next for at most 34464. A limit of 0 gives an empty text.
    while (text.size() < maxBytes) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, maxBytes - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": cannot be read: " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    // Assigned only on success; after a failed read the caller's string is unchanged.
    out = std::move(text);
    return true;
}

int SafeFile::openAppend(const std::string& path, std::string& error) {
    // Creation is tried first, so a file made here is known to be new; EEXIST alone leads on to
    // opening what is there.
    int fd = createExclusive(path, O_WRONLY | O_APPEND);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return error = why(path, errno, Links::Refuse), -1;
    // There already: appended to as it is, its mode left to its owner.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return error = why(path, errno, Links::Refuse), -1;
    return regularOnly(fd, path, error);
}

int SafeFile::createNew(const std::string& path, std::string& error) {
    // A leftover temporary of a killed run, or something planted: unlink
    // removes a link itself, never what it points to.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        struct stat st {};
        error = path + ": " +
                (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? std::string("is a folder, not a file")
                                                                        : std::string(std::strerror(errno)));
        return -1;
    }
    // Still exclusive after the unlink: if something takes the name in between, this fails with
    // EEXIST instead of opening it.
    int fd = createExclusive(path, O_WRONLY);
    if (fd < 0) error = why(path, errno, Links::Refuse);
    return fd;
}

int SafeFile::openTruncate(const std::string& path, std::string& error) {
    int fd = createExclusive(path, O_WRONLY);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return error = why(path, errno, Links::Follow), -1;
    // No O_TRUNC here: the content must survive until regularOnly has accepted the file, and
    // ftruncate empties it below. A link fails the exclusive create with EEXIST and is followed by
    // this open.
    fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return error = why(path, errno, Links::Follow), -1;
    fd = regularOnly(fd, path, error);
    if (fd < 0) return -1;
    struct stat st {};
    // What it is about to hold is private, as a new file would be.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) ::fchmod(fd, kFileMode);
    if (::ftruncate(fd, 0) != 0) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SafeFile::writeAll(int fd, std::string_view text) {
    size_t off = 0;
    while (off < text.size()) {
        // write may take only part: of 10 bytes it may accept 4, and the next round offers the
        // remaining 6.
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            // A zero return sets no errno, so one is supplied for the caller to report.
            errno = ENOSPC;
            return false;
        }
        off += size_t(n);
    }
    return true;
}

bool SafeFile::replace(const std::string& path, std::string_view text, std::string& error) {
    // Same folder as the target, because rename cannot cross file systems.
    std::string tmp = path + ".tmp";
    int fd = createNew(tmp, error);
    if (fd < 0) return false;
    // The data is synced before the rename, so the final name does not come to point at content
    // that a crash could still lose.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    // A close error counts only if nothing failed earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        error = path + ": " + std::strerror(err);
        errno = err;
        return false;
    }
    // The rename is durable once the folder entry is.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "save.json" has an empty parent path, so the current folder is opened
    // instead.
    int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
