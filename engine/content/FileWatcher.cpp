/*
 * Turns inotify events under a root folder into a sorted list of relative paths without
 * duplicates. The constructor opens one non-blocking descriptor and adds a watch per folder.
 * readEvents finds an event's folder through dirs_ and puts the file in pending_, which poll hands
 * out once no new events come or the wait has been too long. A negative fd_ marks a watcher that
 * could not start, and poll then returns nothing.
 */
#include "engine/content/FileWatcher.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define KB_HAS_INOTIFY 1
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// A burst that never settles (a file rewritten every frame) is still handed
// out after this many polls, about half a second of frames.
constexpr int kMaxHeldPolls = 30;

// An empty dir stands for the root and adds no slash: join("", "a.json") is "a.json",
// join("scenes", "a.json") is "scenes/a.json".
std::string join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }
}  // namespace

bool FileWatcher::supported() {
#ifdef KB_HAS_INOTIFY
    return true;
#else
    return false;
#endif
}

bool FileWatcher::scratchName(const std::string& n) {
    if (n.empty() || n[0] == '.' || n[0] == '#' || n.back() == '~') return true;
    for (const char* ext : {".swp", ".swx", ".tmp", ".part", ".bak"})
        if (n.size() > std::strlen(ext) && n.compare(n.size() - std::strlen(ext), std::string::npos, ext) == 0) return true;
    // The whole name must be digits, so "4913" is left out but "12.json" is kept. Folders under
    // the root are tested too: one named "2024" is not watched.
    return std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); });
}

FileWatcher::FileWatcher(std::string root) : root_(std::move(root)) {
#ifdef KB_HAS_INOTIFY
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) {
        error_ = root_ + ": not a folder";
        return;
    }
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::string("file notifications unavailable: ") + std::strerror(errno);
        return;
    }
    addTree("", false);
    // A subfolder that fails is only logged; dirs_ is empty here just when the root itself could
    // not be watched.
    if (dirs_.empty()) {
        error_ = root_ + ": cannot be watched: " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
    }
#else
    error_ = "this platform has no file notifications";
#endif
}

FileWatcher::~FileWatcher() {
#ifdef KB_HAS_INOTIFY
    if (fd_ >= 0) ::close(fd_);
#endif
}

// Watches a folder and those under it; a folder that arrives after the start
// (moved in, or made and filled) has its files counted as saved.
void FileWatcher::addTree(const std::string& rel, bool markFiles) {
#ifdef KB_HAS_INOTIFY
    std::vector<std::string> todo{rel};
    while (!todo.empty()) {
        std::string dir = todo.back();
        todo.pop_back();
        std::string full = join(root_, dir);
        // The watch is added before the folder is listed, so a file that arrives in between is not
        // missed; one seen both ways is still one entry in pending_.
        int wd = inotify_add_watch(fd_, full.c_str(),
                                   IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ONLYDIR);
        if (wd < 0) {
            Log::warningf("content watch: {} is not watched: {}", full, std::strerror(errno));
            continue;
        }
        // inotify returns the same number for a folder it already watches, so one renamed inside
        // the tree gets its new path here.
        dirs_[wd] = dir;
        std::error_code ec;
        for (auto it = fs::directory_iterator(full, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (scratchName(name)) continue;
            std::error_code bad;
            // Links to folders are not followed, so a link back up the tree cannot keep this loop
            // going.
            if (it->is_directory(bad) && !it->is_symlink(bad)) todo.push_back(join(dir, name));
            else if (markFiles && it->is_regular_file(bad)) pending_.insert(join(dir, name));
        }
    }
#else
    (void)rel;
    (void)markFiles;
#endif
}

// Drains the notifications waiting now; true when any came.
bool FileWatcher::readEvents() {
    bool any = false;
#ifdef KB_HAS_INOTIFY
    alignas(inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;  // EAGAIN: nothing more now
        any = true;
        for (char* p = buf; p < buf + n;) {
            inotify_event ev;
            std::memcpy(&ev, p, sizeof ev);
            // ev.len includes the null padding after the name: the string ends at the first null,
            // while the step to the next event needs the full length.
            std::string name = ev.len ? std::string(p + sizeof ev) : std::string();
            p += sizeof ev + ev.len;
            if (ev.mask & IN_Q_OVERFLOW) Log::warning("content watch: too many changes at once; some were missed");
            // IN_IGNORED says that a watch has ended, as when its folder is deleted, so its number
            // must no longer lead to a path.
            if (ev.mask & IN_IGNORED) dirs_.erase(ev.wd);
            auto dir = dirs_.find(ev.wd);
            if (dir == dirs_.end() || name.empty() || scratchName(name)) continue;
            std::string rel = join(dir->second, name.c_str());
            if (ev.mask & IN_ISDIR) {
                if (ev.mask & (IN_CREATE | IN_MOVED_TO)) addTree(rel, true);
            } else if (ev.mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) {
                pending_.insert(rel);
            }
        }
    }
#endif
    return any;
}

std::vector<std::string> FileWatcher::poll() {
    if (fd_ < 0) return {};
    bool burst = readEvents();
    if (pending_.empty()) return {};
    // Files held back stay in pending_. If each poll reads new events, the first 29 return nothing
    // and the 30th hands the files out.
    if (burst && ++heldPolls_ < kMaxHeldPolls) return {};
    heldPolls_ = 0;
    std::vector<std::string> out(pending_.begin(), pending_.end());
    pending_.clear();
    return out;
}

}  // namespace engine
