#pragma once
// Loads data folders into SQLite and asks the report's queries.
#include <string>
#include <vector>

#include "report/ReportData.h"

class ReportBuilder {
public:
    // Throws std::runtime_error when SQLite fails; bad lines and missing
    // files are in the result, not thrown.
    static ReportData build(const std::vector<std::string>& folders);

    // The smallest of 1, 2, 5, 10, 20, 50, ... that cuts `span` into at
    // most `buckets` pieces.
    static double niceWidth(double span, int buckets);
};
