/*
 * Takes an exclusive flock on a file in the data folder and ties it to an object's lifetime,
 * leaving the owner's process id in the file for a refused second game to report.
 */
#include "engine/platform/DataFolderLock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/SafeFile.h"

namespace engine {

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::string& dir, std::string& error) {
    std::string path = dir + "/" + kFileName;
    int fd = SafeFile::openAppend(path, error);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since the file calls below may overwrite errno.
        int err = errno;
        std::string holder;
        if (err == EWOULDBLOCK) {
            std::string text, ignored;
            // Only digits and newlines are quoted: "4711\n" gives " (process 4711)", while an
            // empty file leaves the holder unnamed.
            if (SafeFile::readText(path, SafeFile::Links::Refuse, text, ignored) && !text.empty() &&
                text.find_first_not_of("0123456789\n") == std::string::npos)
                holder = " (process " + text.substr(0, text.find('\n')) + ")";
            error = "the data folder is in use by another game" + holder + "; one game at a time may use it";
        } else {
            error = path + ": cannot be locked: " + std::strerror(err);
        }
        ::close(fd);
        return nullptr;
    }
    // Who holds it, for the message of a second game.
    if (::ftruncate(fd, 0) == 0) SafeFile::writeAll(fd, std::to_string(::getpid()) + "\n");
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

// Closing the descriptor releases the lock; the file itself stays.
DataFolderLock::~DataFolderLock() { ::close(fd_); }

}  // namespace engine
