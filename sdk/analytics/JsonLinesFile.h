#pragma once
// Appends one JSON object per line to a file of the data folder, flushed
// line by line so a killed game keeps what it wrote. Used by the desktop
// sandboxes of analytics, crash reporter and attribution. Files are 0600
// and lines carry no user, host or home-folder names.
#include <string>

#include <nlohmann/json.hpp>

class JsonLinesFile {
public:
    // dataDir empty: nothing is written (tests without a data folder).
    JsonLinesFile(const std::string& dataDir, const std::string& fileName);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Writes `line` with "t" (ms since the epoch) put first.
    void append(const nlohmann::ordered_json& fields);
    const std::string& path() const { return path_; }
    // text with the data folder, home folder, user and host names replaced
    // ("<data-dir>", "~", "<user>", "<host>"), as every written line is.
    static std::string scrubbed(const std::string& text, const std::string& dataDir);
    long lines() const { return lines_; }

    // Wall-clock milliseconds since the epoch: the wall clock at the first
    // call plus the engine's real time since then, so runs on the manual
    // clock stamp their events with the simulated time.
    static long long nowMs();

private:
    std::string path_;
    std::string dataDir_;
    int fd_ = -1;
    bool failed_ = false;
    long lines_ = 0;
};
