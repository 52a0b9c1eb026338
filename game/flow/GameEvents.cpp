/*
 * Forwards a named event to the analytics service, choosing the overload by whether there are
 * parameters, and logs a standard exception instead of passing it on.
 */
#include "game/flow/GameEvents.h"

#include <exception>

#include "engine/Prelude.h"
#include "sdk/analytics/AnalyticsService.h"

void GameEvents::Send(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    try {
        if (params.empty()) AnalyticsService::current().logEvent(name);
        else AnalyticsService::current().logEvent(name, params);
    } catch (const std::exception& ex) {
        Log::errorf("analytics event \"{}\" failed: {}", name, ex.what());
    }
}
