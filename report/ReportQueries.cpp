/*
 * Cuts the embedded SQL text into sections at its name markers and hands them out by name.
 */
#include "report/ReportQueries.h"

#include <map>
#include <stdexcept>

extern const char kReportQueriesSql[];  // report/queries.sql, embedded by the build

namespace {
std::map<std::string, std::string, std::less<>> sections() {
    std::map<std::string, std::string, std::less<>> out;
    const std::string text = kReportQueriesSql;
    const std::string marker = "-- name: ";
    size_t at = text.find(marker);
    while (at != std::string::npos) {
        size_t eol = text.find('\n', at);
        std::string name = text.substr(at + marker.size(), eol - at - marker.size());
        // Searching from eol lets that newline begin the next marker, so a section without a body
        // comes out empty. Past the first, a marker counts only at the start of a line.
        size_t next = text.find("\n" + marker, eol);
        std::string body = text.substr(eol + 1, next == std::string::npos ? std::string::npos : next + 1 - (eol + 1));
        while (!body.empty() && (body.back() == '\n' || body.back() == ' ')) body.pop_back();
        // If a name occurs twice, the later section replaces the earlier.
        out[name] = body;
        at = next == std::string::npos ? next : next + 1;
    }
    return out;
}
}  // namespace

const std::string& ReportQueries::get(std::string_view name) {
    // Split on the first call and kept until the program ends, so returned references stay valid.
    static const auto all = sections();
    auto it = all.find(name);
    if (it == all.end()) throw std::runtime_error("report/queries.sql has no section \"" + std::string(name) + "\"");
    return it->second;
}
