#pragma once
// Test double of the attribution service: keeps every report, throws on demand.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sdk/attribution/AttributionService.h"

class ScriptedAttribution : public AttributionService {
public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> values;
    };

    void logAdRevenue(const AdRevenue& r) override;
    void sendEvent(const std::string& name, const std::map<std::string, std::string>& values) override;
    void setConsent(const ConsentChoice& c) override { consent = c; }

    std::string throwOnRevenue;  // non-empty: logAdRevenue throws this message
    std::string throwOnEvent;    // non-empty: sendEvent throws this message

    std::vector<AdRevenue> revenues;
    std::vector<Event> events;
    std::optional<ConsentChoice> consent;  // the last answer passed on
};
