#pragma once
// Per-engine holder of the analytics service and the crash reporter: the
// desktop sandboxes built from the "analytics" settings section unless a
// test installs others first.
#include <memory>

#include "sdk/analytics/AnalyticsService.h"
#include "sdk/analytics/CrashReporter.h"

namespace engine {
class Engine;
}

class AnalyticsHost {
public:
    explicit AnalyticsHost(engine::Engine& e);
    ~AnalyticsHost();

    AnalyticsService& analytics();
    CrashReporter& crashReporter();

    AnalyticsService& install(std::unique_ptr<AnalyticsService> s);
    CrashReporter& install(std::unique_ptr<CrashReporter> c);
    template <class S>
    S& installAnalytics() {
        return static_cast<S&>(install(std::unique_ptr<AnalyticsService>(std::make_unique<S>())));
    }
    template <class S>
    S& installCrashReporter() {
        return static_cast<S&>(install(std::unique_ptr<CrashReporter>(std::make_unique<S>())));
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<AnalyticsService> analytics_;
    std::unique_ptr<CrashReporter> crash_;
};
