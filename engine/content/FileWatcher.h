#pragma once
// Which files under a folder were saved, from the system's file
// notifications (inotify on Linux): no scan of the folder, one non-blocking
// read a frame, nothing else while nothing changes. An editor's save is often
// a burst (a temporary file written and renamed over the old one, a backup
// touched), so changes are handed out once a poll finds the burst over, each
// file once; hidden, backup and swap files are left out.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class FileWatcher {
public:
    // Watches root and every folder under it (folders made later too).
    explicit FileWatcher(std::string root);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // False with error() set when the folder cannot be watched.
    bool ok() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // Files saved or removed since the last hand-out, relative to root
    // ("resources/Level1.json"), in name order; empty while a burst goes on.
    std::vector<std::string> poll();
    // Whether this platform has file notifications (not the browser build).
    static bool supported();
    // Names an editor writes beside the real file (".#x", "x~", "x.swp", "4913").
    static bool scratchName(const std::string& name);

private:
    void addTree(const std::string& rel, bool markFiles);
    bool readEvents();

    int fd_ = -1;
    std::string root_, error_;
    std::map<int, std::string> dirs_;  // watch -> folder relative to root ("" for root)
    std::set<std::string> pending_;
    int heldPolls_ = 0;
};

}  // namespace engine
