#pragma once
// One game per data folder: two would each write their own progress over
// the other's. The lock is flock on <dir>/knockabout.lock, held while the
// game runs; the kernel lets go of it when the process ends, however it ends.
#include <memory>
#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "knockabout.lock";

    // The folder's lock, or null with error set: "in use by another game
    // (process N)" when one holds it, else why the lock file cannot be had.
    static std::unique_ptr<DataFolderLock> acquire(const std::string& dir, std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace engine
