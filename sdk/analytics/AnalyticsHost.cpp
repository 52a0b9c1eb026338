/*
 * Makes each sandbox on the first request and keeps it, so later calls return the same object. A
 * service installed before that request is returned instead and no sandbox is built; installing
 * later destroys the one held, so install before anyone keeps a reference.
 */
#include "sdk/analytics/AnalyticsHost.h"

#include "engine/core/Engine.h"
#include "sdk/analytics/AnalyticsSandbox.h"
#include "sdk/analytics/CrashReporterSandbox.h"

AnalyticsHost::AnalyticsHost(engine::Engine& e) : engine_(e) {}
AnalyticsHost::~AnalyticsHost() = default;

AnalyticsService& AnalyticsHost::analytics() {
    if (!analytics_)
        analytics_ = std::make_unique<AnalyticsSandbox>(engine_.config().dataDir, engine_.settings("analytics"));
    return *analytics_;
}

CrashReporter& AnalyticsHost::crashReporter() {
    if (!crash_) crash_ = std::make_unique<CrashReporterSandbox>(engine_.config().dataDir, engine_.config().recordingFile);
    return *crash_;
}

AnalyticsService& AnalyticsHost::install(std::unique_ptr<AnalyticsService> s) {
    analytics_ = std::move(s);
    return *analytics_;
}

CrashReporter& AnalyticsHost::install(std::unique_ptr<CrashReporter> c) {
    crash_ = std::move(c);
    return *crash_;
}
