#pragma once
// Test double of the analytics service: keeps every event, answers the
// dependency check with `status` (at once through the main-thread queue, or
// when the test calls finishDependencyCheck), and throws on demand.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/analytics/AnalyticsService.h"

class ScriptedAnalytics : public AnalyticsService {
public:
    struct Sent {
        std::string name;
        std::vector<AnalyticsParameter> params;
    };

    void setConsent(const ConsentMap& c) override;
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void touchDefaultApp() override;
    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override;

    // Runs the held dependency check (holdDependencyCheck) with `s`.
    void finishDependencyCheck(DependencyStatus s);

    // Scripted behaviour.
    DependencyStatus status = DependencyStatus::Available;
    bool holdDependencyCheck = false;
    std::string throwOnLog;      // non-empty: logEvent throws this message
    std::string throwOnConsent;  // non-empty: setConsent throws this message

    // What was asked.
    std::vector<Sent> events;
    std::vector<ConsentMap> consents;
    int dependencyChecks = 0;
    int appTouches = 0;

    std::vector<std::string> names() const;
    int count(const std::string& name) const;

private:
    std::function<void(DependencyStatus)> held_;
};
