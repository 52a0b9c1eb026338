#pragma once
// Reads a data folder's files into the report's database: analytics.jsonl
// (events and consent calls), attribution.jsonl, crashes.jsonl and
// knockabout.log. A line that is cut off or is not one of ours is counted
// and named, never fatal; a missing file is noted.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "report/SqlDatabase.h"

struct InputProblem {
    std::string file;  // the file's path as given
    long line = 0;     // 1-based
    std::string what;
};

class EventLoader {
public:
    explicit EventLoader(SqlDatabase& db);
    ~EventLoader();

    // Loads one folder as the next folder number (1, 2, ...).
    void load(const std::string& folder);

    const std::vector<InputProblem>& badLines() const { return bad_; }
    const std::vector<std::string>& missingFiles() const { return missing_; }
    long long linesRead() const { return lines_; }
    int folders() const { return folder_; }

    // A message with every run of digits replaced by '#': the same fault at
    // another level or count groups with its kind.
    static std::string pattern(const std::string& message);

private:
    struct Statements;
    struct Line;
    // Each JSON object line of the file, with its number; other lines are
    // counted as bad.
    void eachObject(const std::string& path, bool noteMissing, const std::function<void(long, nlohmann::json&)>& fn);
    void loadAnalytics(const std::string& path);
    void loadAttribution(const std::string& path);
    void loadCrashes(const std::string& path);
    void loadLog(const std::string& path);
    // The file's lines, or false (noted as missing) when it is not there.
    bool readLines(const std::string& path, std::vector<std::string>& lines, bool& lastCut, bool note);
    void badLine(const std::string& path, long line, std::string what);

    SqlDatabase& db_;
    std::unique_ptr<Statements> st_;
    int folder_ = 0;
    long long lines_ = 0;
    std::vector<InputProblem> bad_;
    std::vector<std::string> missing_;
};
