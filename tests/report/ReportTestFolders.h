/*
 * Supplies the report tests with input. The line builders return finished text, which a test joins
 * with + into whole files and hands to the folder class to write to disk. Each builder ends its
 * lines with a newline, so the order of joining is the order in the file. Parameters are pasted in
 * unescaped, so callers must pass valid JSON.
 */
#pragma once
// Data folders written by a test: a fresh temporary root, one folder per
// call, each file given as its text.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

class ReportTestFolders {
public:
    ReportTestFolders() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kb-report-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable copy that ends in a
        // null.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        root_ = mkdtemp(buf.data()) ? buf.data() : "";
    }
    ~ReportTestFolders() {
        // With an error code the removal doesn't throw, which a destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A folder with these files (name -> text, written as given).
    std::string folder(const std::map<std::string, std::string>& files) {
        std::string dir = root_ + "/d" + std::to_string(++n_);
        std::filesystem::create_directories(dir);
        // Binary mode keeps the text byte for byte, including a last line without a newline.
        for (auto& [name, text] : files) std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
    int n_ = 0;
};

// One analytics line: {"t":T,"event":NAME,"params":{PARAMS}}.
inline std::string eventLine(long long t, const std::string& name, const std::string& params = "") {
    return "{\"t\":" + std::to_string(t) + ",\"event\":\"" + name + "\",\"params\":{" + params + "}}\n";
}
// The level is written as a JSON string, not a number.
inline std::string levelLine(long long t, int level) {
    return eventLine(t, "Levels", "\"LevelStarted\":\"" + std::to_string(level) + "\"");
}
// Only AdStorage follows `status`.
inline std::string consentLine(long long t, const std::string& status) {
    return "{\"t\":" + std::to_string(t) + ",\"consent\":{\"AdStorage\":\"" + status + "\",\"AdUserData\":\"granted\"}}\n";
}
// Two lines, consent first; tests that check line numbers count on that.
inline std::string launchLines(long long t, const std::string& consent = "granted") {
    return consentLine(t, consent) + eventLine(t, "NoInternetConnection");
}
// std::to_string keeps six decimals, so 0.0006 is written as 0.000600.
inline std::string impressionLine(long long t, const std::string& unit, double value) {
    return eventLine(t, "ad_impression",
                     "\"ad_platform\":\"ironSource\",\"ad_unit_name\":\"" + unit +
                         "\",\"ad_format\":\"Bidding\",\"currency\":\"USD\",\"value\":" + std::to_string(value));
}
