#pragma once
// The analytics service as the game sees it: consent, the asynchronous
// dependency check, and named events with typed parameters. A service
// error is thrown as std::exception; callers decide whether to catch it.
// Implementations: AnalyticsSandbox (desktop, JSON lines), ScriptedAnalytics
// (tests); AnalyticsHost picks the current engine's one.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/analytics/AnalyticsParameter.h"
#include "sdk/analytics/AnalyticsTypes.h"

class AnalyticsService {
public:
    using ConsentMap = std::vector<std::pair<ConsentType, ConsentStatus>>;

    virtual ~AnalyticsService() = default;

    virtual void setConsent(const ConsentMap& consent) = 0;
    // Checks (and on a phone would fix) what the service needs; `done` runs
    // later on the main thread with the answer.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    // Makes sure the default application instance exists.
    virtual void touchDefaultApp() = 0;

    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) = 0;

    // The current engine's service (see AnalyticsHost).
    static AnalyticsService& current();
};
