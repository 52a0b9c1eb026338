/*
 * Sums the ad format rows into report totals; without rows both are zero.
 */
#include "report/ReportData.h"

long long ReportData::impressions() const {
    long long n = 0;
    for (auto& f : formats) n += f.impressions;
    return n;
}

double ReportData::revenue() const {
    double r = 0;
    for (auto& f : formats) r += f.revenue;
    return r;
}
