#pragma once
// The attribution service: ad-revenue reports and custom events with text
// values. A service error is thrown as std::exception. Implementations:
// AttributionSandbox (desktop, JSON lines), ScriptedAttribution (tests);
// AttributionHost picks the current engine's one.
#include <map>
#include <string>

#include "sdk/attribution/AdRevenue.h"
#include "sdk/consent/ConsentTypes.h"

class AttributionService {
public:
    virtual ~AttributionService() = default;

    virtual void logAdRevenue(const AdRevenue& revenue) = 0;
    virtual void sendEvent(const std::string& name, const std::map<std::string, std::string>& values) = 0;
    // The player's answer. Reports carry ad user data: without that consent
    // an implementation sends none.
    virtual void setConsent(const ConsentChoice& consent) = 0;

    static AttributionService& current();
};
