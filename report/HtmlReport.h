#pragma once
// The report as one self-contained HTML page: styles inline, charts as
// inline SVG, no scripts, fonts or images fetched. Every text that came
// from the data is escaped.
#include <string>

#include "report/ReportData.h"

class HtmlReport {
public:
    static std::string render(const ReportData& data);
    // The few lines printed after a report is written.
    static std::string summary(const ReportData& data);
};
