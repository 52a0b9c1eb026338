/*
 * Filters the open overlays by comparing hold reasons; the excluded kind drops out entirely, even
 * when several holds carry it.
 */
#include "shell/ScreenOverlays.h"

#include <algorithm>

bool ScreenOverlays::anyBut(const std::string& kind) const {
    const auto& e = set_.entries();
    return std::any_of(e.begin(), e.end(), [&](const HoldSet::Entry& x) { return x.reason != kind; });
}

std::string ScreenOverlays::list(const std::string& except) const {
    std::string s;
    for (const std::string& k : set_.reasons())
        if (k != except) s += (s.empty() ? "" : ", ") + k;
    return s;
}
