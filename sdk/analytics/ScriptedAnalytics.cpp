/*
 * Records what the game sends to analytics and plays back the answers a test has set. Dependency
 * answers go through the main-thread queue, so a test must let that queue run before `done` is
 * called.
 */
#include "sdk/analytics/ScriptedAnalytics.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/MainThread.h"

void ScriptedAnalytics::setConsent(const ConsentMap& c) {
    // Thrown before recording, so a refused consent does not appear in consents.
    if (!throwOnConsent.empty()) throw std::runtime_error(throwOnConsent);
    consents.push_back(c);
}

void ScriptedAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    ++dependencyChecks;
    if (holdDependencyCheck) {
        held_ = std::move(done);
        return;
    }
    // Copied now: changing `status` later does not alter an answer already queued.
    DependencyStatus s = status;
    engine::MainThread::post([done = std::move(done), s] { done(s); });
}

void ScriptedAnalytics::finishDependencyCheck(DependencyStatus s) {
    if (!held_) return;
    auto done = std::move(held_);
    // A moved-from function has no specified state; clearing it makes a second finish do nothing.
    held_ = nullptr;
    engine::MainThread::post([done, s] { done(s); });
}

void ScriptedAnalytics::touchDefaultApp() { ++appTouches; }

void ScriptedAnalytics::logEvent(const std::string& name) { logEvent(name, {}); }

void ScriptedAnalytics::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    if (!throwOnLog.empty()) throw std::runtime_error(throwOnLog);
    events.push_back({name, params});
}

std::vector<std::string> ScriptedAnalytics::names() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.name);
    return out;
}

int ScriptedAnalytics::count(const std::string& name) const {
    return int(std::count_if(events.begin(), events.end(), [&](const Sent& e) { return e.name == name; }));
}
