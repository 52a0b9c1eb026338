#pragma once
// The named sections of report/queries.sql, built into the program.
#include <string>
#include <string_view>

class ReportQueries {
public:
    // The section's text; throws when the file has no such section.
    static const std::string& get(std::string_view name);
};
