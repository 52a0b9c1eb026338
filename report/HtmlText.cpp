/*
 * Turns raw strings and figures into the text the page shows; number() leans on integer() to group
 * the digits before the decimal point.
 */
#include "report/HtmlText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string HtmlText::escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string HtmlText::integer(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: in 12345 that
        // is at i = 2, giving 12,345.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string HtmlText::number(double v, int decimals) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
    std::string s = buf;
    size_t dot = s.find('.');
    std::string whole = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot);
    std::string grouped = integer(std::atoll(whole.c_str()));
    // The sign returns only if a nonzero digit survived rounding, so -0.004 at two decimals gives
    // 0.00 and not -0.00.
    bool negative = v < 0 && s.find_first_not_of("0.") != std::string::npos;
    return (negative ? "-" : "") + grouped + frac;
}
