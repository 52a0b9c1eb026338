/*
 * Builds a line from a time stamp and the caller's fields, replaces personal text in its string
 * values at any depth, and writes it to a file opened on the first append that needs it. The first
 * failure to open or write sets a flag, after which appends write nothing. The texts to replace
 * are collected once per process. Stamps add the engine's elapsed real time to a wall-clock start.
 */
#include "sdk/analytics/JsonLinesFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SafeFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/WallClock.h"

namespace {
// Who and where the player is never leaves the machine in a line: the
// data folder, the home folder, the user and host names are replaced.
struct Personal {
    std::vector<std::pair<std::string, std::string>> paths;  // longest first
    std::vector<std::pair<std::string, std::string>> words;
};
const Personal& personal() {
    static Personal p = [] {
        Personal r;
        std::string user;
        if (const passwd* pw = ::getpwuid(::geteuid())) {
            user = pw->pw_name ? pw->pw_name : "";
            // A home of one character, "/", is left out: replacing it would turn each slash of a
            // path into "~".
            if (pw->pw_dir && std::string(pw->pw_dir).size() > 1) r.paths.push_back({pw->pw_dir, "~"});
        }
        if (const char* h = std::getenv("HOME"); h && std::string(h).size() > 1) r.paths.push_back({h, "~"});
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0 && host[0]) r.words.push_back({host, "<host>"});
        if (!user.empty()) r.words.push_back({user, "<user>"});
        // With /home and /home/ann both listed, replacing /home first would leave "~/ann" behind.
        std::sort(r.paths.begin(), r.paths.end(), [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
        return r;
    }();
    return p;
}

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

void replaceAll(std::string& s, const std::string& from, const std::string& to, bool wholeWord) {
    // An empty `from` would match without end, which is why empty user and host names stay out of
    // the lists.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at)) {
        // As a whole word, "ann" is replaced in "ann." but not in "joanna" or "ann-2", since
        // letters, digits, "_" and "-" continue a word.
        bool bounded = !wholeWord || ((at == 0 || !wordChar(s[at - 1])) &&
                                      (at + from.size() == s.size() || !wordChar(s[at + from.size()])));
        if (!bounded) {
            at += from.size();
            continue;
        }
        s.replace(at, from.size(), to);
        at += to.size();
    }
}

void scrub(nlohmann::ordered_json& j, const std::string& dataDir) {
    if (j.is_string()) {
        auto& s = j.get_ref<std::string&>();
        if (!dataDir.empty()) {
            std::error_code ec;
            // The data folder goes before the home folder, which may contain it, and its absolute
            // form before the given one: with "data" given, replacing that first would turn
            // /srv/data into /srv/<data-dir>.
            replaceAll(s, std::filesystem::absolute(dataDir, ec).lexically_normal().string(), "<data-dir>", false);
            replaceAll(s, dataDir, "<data-dir>", false);
        }
        for (auto& [from, to] : personal().paths) replaceAll(s, from, to, false);
        for (auto& [from, to] : personal().words) replaceAll(s, from, to, true);
    } else if (j.is_structured()) {
        for (auto& x : j) scrub(x, dataDir);
    }
}
}  // namespace

JsonLinesFile::JsonLinesFile(const std::string& dataDir, const std::string& fileName) {
    if (dataDir.empty()) return;
    path_ = (std::filesystem::path(dataDir) / fileName).string();
    dataDir_ = dataDir;
}

std::string JsonLinesFile::scrubbed(const std::string& text, const std::string& dataDir) {
    nlohmann::ordered_json j = text;
    scrub(j, dataDir);
    return j.get<std::string>();
}

void JsonLinesFile::append(const nlohmann::ordered_json& fields) {
    // Counts calls, also those that write nothing for want of a data folder or after a failure.
    ++lines_;
    if (path_.empty() || failed_) return;
    if (fd_ < 0) {
        engine::DataFolder::ensure(std::filesystem::path(path_).parent_path().string());
        // Created 0600: lines are the player's alone. Never through a link, never a FIFO.
        std::string why;
        fd_ = engine::SafeFile::openAppend(path_, why);
        if (fd_ < 0) {
            // Reported once: a read-only data folder must not flood the log.
            failed_ = true;
            engine::Log::error("cannot write " + path_ + ": lines are dropped (" + why + ")");
            return;
        }
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    // Set first to fix its place at the front; a "t" among the fields then replaces the value but
    // not the position.
    line["t"] = nowMs();
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    scrub(line, dataDir_);
    if (!engine::SafeFile::writeAll(fd_, line.dump() + '\n')) {
        failed_ = true;
        engine::Log::errorf("cannot write {}: {}; later lines are dropped", path_, std::strerror(errno));
    }
}

JsonLinesFile::~JsonLinesFile() {
    if (fd_ >= 0) ::close(fd_);
}

long long JsonLinesFile::nowMs() {
    // Read as seconds and milliseconds: a nanosecond count would wrap in 2262.
    static const long long wallStart = engine::WallClock::nowMs();
    static double realStart = -1;
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return engine::WallClock::nowMs();
    // A new engine (tests make many) may start its real time at zero again.
    if (realStart < 0 || e->realTime() < realStart) realStart = e->realTime();
    // With a wall start of 1000 ms and a real start of 2.0 s, a real time of 3.5 s gives 1000 +
    // 1500 = 2500.
    return wallStart + static_cast<long long>((e->realTime() - realStart) * 1000.0);
}
