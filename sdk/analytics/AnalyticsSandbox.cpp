/*
 * Turns analytics calls into lines of a file and imitates the network's part in sending them. An
 * event is stamped, then written at once if the network is reachable and nothing waits; otherwise
 * it joins a queue that a repeated check writes out later. Consent lines go straight to the file,
 * past the queue. Settings are read in the constructor, where a bad value is logged and leaves the
 * default.
 */
#include "sdk/analytics/AnalyticsSandbox.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/DeviceInfo.h"

namespace {
bool offline() { return engine::Network::reachability() == engine::NetworkReachability::NotReachable; }
// Real seconds between looks at the network while events wait.
constexpr double kRetrySeconds = 1;
}  // namespace

AnalyticsSandbox::AnalyticsSandbox(const std::string& dataDir, const nlohmann::json& settings)
    : file_(dataDir, "analytics.jsonl") {
    if (!settings.is_object()) return;
    if (auto it = settings.find("dependencyStatus"); it != settings.end()) {
        std::optional<DependencyStatus> s;
        if (it->is_string()) s = engine::enumParse<DependencyStatus>(it->get<std::string>());
        if (s) status_ = *s;
        else engine::Log::error("settings analytics.dependencyStatus: unknown value " + it->dump() + ", using Available");
    }
    if (auto it = settings.find("startupLatencySeconds"); it != settings.end()) {
        if (it->is_number() && it->get<double>() >= 0) latency_ = it->get<double>();
        else engine::Log::error("settings analytics.startupLatencySeconds: expected seconds >= 0, got " + it->dump());
    }
}

void AnalyticsSandbox::setConsent(const ConsentMap& consent) {
    consent_ = consent;
    // {"t": .., "consent": {"AdUserData": "granted" | "denied", ...}}: every call, so a run shows what it passed on.
    nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
    for (auto& [type, status] : consent) kinds[engine::enumName(type)] = status == ConsentStatus::Granted ? "granted" : "denied";
    nlohmann::ordered_json line;
    line["consent"] = std::move(kinds);
    file_.append(line);
}

void AnalyticsSandbox::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    DependencyStatus s = status_;
    // The answer goes through the main-thread queue even with no latency, so callers see the same
    // asynchronous path in both cases.
    auto finish = [done = std::move(done), s] { engine::MainThread::post([done, s] { done(s); }); };
    if (latency_ > 0) engine::Engine::current().After(latency_, finish, true);
    else finish();
}

void AnalyticsSandbox::logEvent(const std::string& name) { logEvent(name, {}); }

void AnalyticsSandbox::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (auto& a : params) {
        if (a.isText()) p[a.name] = a.text();
        else if (a.isInteger()) p[a.name] = a.integer();
        else p[a.name] = a.number();
    }
    nlohmann::ordered_json line;
    // append() sets its own "t" first and lets the fields overwrite it, so this stamp survives the
    // wait in the queue.
    line["t"] = JsonLinesFile::nowMs();
    line["event"] = name;
    line["params"] = std::move(p);
    send(std::move(line));
}

void AnalyticsSandbox::send(nlohmann::ordered_json line) {
    // A non-empty queue holds back new events even if the network has just returned; written
    // directly, they would get ahead of older ones.
    if (queue_.empty() && !offline()) {
        file_.append(line);
        return;
    }
    if (queue_.empty()) {
        engine::Log::info("[analytics sandbox] offline: events wait for the network");
        queue_.push_back(std::move(line));
        flushWhenOnline();
        return;
    }
    // The first waiting event has already started the check, so later ones only join the queue.
    queue_.push_back(std::move(line));
}

void AnalyticsSandbox::flushWhenOnline() {
    // Expires with the sandbox, so a check still pending then returns before it touches a member.
    std::weak_ptr<bool> alive = alive_;
    engine::Engine::current().After(
        kRetrySeconds,
        [this, alive] {
            if (alive.expired()) return;
            if (offline()) return flushWhenOnline();
            engine::Log::infof("[analytics sandbox] online again: {} waiting event(s) sent", queue_.size());
            for (auto& l : queue_) file_.append(l);
            queue_.clear();
        },
        true);
}
