/*
 * Appends each report to a public list; when the matching message is set it throws first, so a
 * failed call leaves no record.
 */
#include "sdk/attribution/ScriptedAttribution.h"

#include <stdexcept>

void ScriptedAttribution::logAdRevenue(const AdRevenue& r) {
    if (!throwOnRevenue.empty()) throw std::runtime_error(throwOnRevenue);
    revenues.push_back(r);
}

void ScriptedAttribution::sendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    if (!throwOnEvent.empty()) throw std::runtime_error(throwOnEvent);
    events.push_back({name, values});
}
