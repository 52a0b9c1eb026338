#pragma once
// The game's analytics events, sent straight to the analytics service; a
// failing service is logged and never fails the caller.
#include <string>
#include <vector>

#include "sdk/analytics/AnalyticsParameter.h"

class GameEvents {
public:
    static void Send(const std::string& name, const std::vector<AnalyticsParameter>& params = {});
};
