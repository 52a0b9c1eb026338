/*
 * Runs a fetch in two stages and keeps its result apart from the values in use. The constructor
 * settles the source path and the simulated behaviour once; each fetch then waits out the latency,
 * picks a single outcome and, on success, replaces the fetched set. Readers keep getting the
 * active set until an activation copies the fetched one over it. Failures leave both sets as they
 * were. Continuations are posted to the main-thread queue, after the state they may ask about has
 * been updated.
 */
#include "sdk/remoteconfig/RemoteConfigSandbox.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/PerEngine.h"
#include "engine/core/SafeFile.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/analytics/JsonLinesFile.h"

namespace {
// The engine's --remote-config path, made with the engine's first sandbox.
struct SourceOverride {};
// One string per engine, with SourceOverride as the tag that tells it from other per-engine
// strings. It belongs to whichever engine is current at the call.
std::string& overridePath() { return engine::PerEngine<std::string, SourceOverride>::of(engine::Engine::current()); }
// With zero latency the work still goes through the queue, so a fetch does not complete inside the
// call that started it.
void later(double seconds, std::function<void()> fn) {
    if (seconds > 0) engine::Engine::current().After(seconds, std::move(fn), true);
    else engine::MainThread::post(std::move(fn));
}
}  // namespace

// Must run before the sandbox is constructed: the constructor copies the path, so a later change
// does not reach an existing sandbox.
void RemoteConfigSandbox::setSourceOverride(const std::string& path) { overridePath() = path; }
const std::string& RemoteConfigSandbox::sourceOverride() { return overridePath(); }

RemoteConfigSandbox::RemoteConfigSandbox(const std::string& dataDir, const nlohmann::json& s) {
    // Anything but an object counts as empty settings, which leaves each default in place.
    const nlohmann::json settings = s.is_object() ? s : nlohmann::json::object();
    auto bad = [](const std::string& key, const nlohmann::json& v, const char* want) {
        engine::Log::error("settings remote_config." + key + ": expected " + want + ", got " + engine::JsonDocument::brief(v) +
                           "; using the default");
    };
    if (auto it = settings.find("source"); it != settings.end() && !it->is_null()) {
        if (it->is_string()) source_ = it->get<std::string>();
        else bad("source", *it, "a file path");
    }
    if (source_.empty()) source_ = overridePath();
    // Has to be taken before the data folder fallback below fills the path; otherwise a missing
    // default file would fail the fetch instead of succeeding empty.
    sourceNamed_ = !source_.empty();
    if (source_.empty() && !dataDir.empty()) source_ = (std::filesystem::path(dataDir) / "remote_config.json").string();
    if (auto it = settings.find("latencySeconds"); it != settings.end()) {
        if (it->is_number() && it->get<double>() >= 0) latency_ = it->get<double>();
        else bad("latencySeconds", *it, "seconds >= 0");
    }
    if (auto it = settings.find("throttleSeconds"); it != settings.end()) {
        if (it->is_number() && it->get<double>() >= 0) throttleSeconds_ = it->get<double>();
        else bad("throttleSeconds", *it, "seconds >= 0");
    }
    if (auto it = settings.find("simulate"); it != settings.end() && !it->is_null()) {
        std::string v = it->is_string() ? it->get<std::string>() : "";
        if (v == "none" || v.empty()) simulate_ = Simulate::None;
        else if (v == "error") simulate_ = Simulate::Error;
        else if (v == "throttled") simulate_ = Simulate::Throttled;
        else if (v == "pending") simulate_ = Simulate::Pending;
        else bad("simulate", *it, "\"none\", \"error\", \"throttled\" or \"pending\"");
    }
}

void RemoteConfigSandbox::fetchAsync(double /*cacheExpirationSeconds: the sandbox never caches*/, Continuation done) {
    int call = ++calls_;
    info_.lastFetchStatus = LastFetchStatus::Pending;
    // The sandbox may be destroyed during the latency, so the callback tests this weak pointer
    // before it touches any member.
    std::weak_ptr<int> alive = alive_;
    later(latency_, [this, alive, call, done = std::move(done)] {
        if (!alive.expired()) complete(call, done);
    });
}

void RemoteConfigSandbox::complete(int call, const Continuation& done) {
    // Only the latest call decides the fetch information: an older call that
    // ends while a newer one is in flight leaves it Pending.
    bool latest = call == calls_;
    RemoteTask task;
    long long now = JsonLinesFile::nowMs();
    // The caller's task always carries the failure, while the shared information changes only for
    // the latest call. The throttle end is written for throttling alone, so another kind of
    // failure keeps the earlier value.
    auto fail = [&](FetchFailureReason reason, const std::string& why, long long throttledUntil) {
        task.state = RemoteTask::State::Faulted;
        task.error = why;
        if (!latest) return;
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = reason;
        info_.failureMessage = why;
        if (reason == FetchFailureReason::Throttled) info_.throttledEndTimeMs = throttledUntil;
    };
    RemoteValues values;
    std::string why;
    if (simulate_ == Simulate::Pending) {
        // The service answered the call but its backend has not: nothing new.
    } else if (simulate_ == Simulate::Throttled) {
        // Times here are in milliseconds, so the simulated throttle ends one minute from now.
        fail(FetchFailureReason::Throttled, "fetch throttled (simulated)", now + 60000);
    } else if (simulate_ == Simulate::Error) {
        fail(FetchFailureReason::Error, "fetch failed (simulated)", 0);
    } else if (engine::Network::reachability() == engine::NetworkReachability::NotReachable) {
        // Throttling is judged when a fetch completes, not when it is requested, and only a
        // success starts the window. With 30 seconds and a success at 100000 ms, a fetch
        // completing at 120000 is refused until 130000, and one completing at exactly 130000 goes
        // through. A negative last success means there has been none yet.
        fail(FetchFailureReason::Error, "fetch failed: no internet connection", 0);
    } else if (throttleSeconds_ > 0 && lastSuccessMs_ >= 0 &&
               now < lastSuccessMs_ + static_cast<long long>(throttleSeconds_ * 1000)) {
        fail(FetchFailureReason::Throttled, "fetch throttled: too many fetches",
             lastSuccessMs_ + static_cast<long long>(throttleSeconds_ * 1000));
    } else if (!readSource(values, why)) {
        engine::Log::warning("remote config: " + why);
        fail(FetchFailureReason::Error, why, 0);
    } else {
        // Replaces the whole set, so keys gone from the source disappear on the next activation.
        // An older call that succeeds also stores its values and starts the throttle window.
        fetched_ = std::move(values);
        fetchedNew_ = true;
        lastSuccessMs_ = now;
        if (latest) {
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.fetchTimeMs = now;
            info_.failureMessage.clear();
        }
    }
    // Captures copies and not the sandbox, so the continuation can still run if the sandbox is
    // gone by then.
    engine::MainThread::post([done, task] { done(task); });
}

bool RemoteConfigSandbox::readSource(RemoteValues& out, std::string& why) const {
    std::error_code ec;
    // The error code overload does not throw; a path whose status cannot be read counts as absent
    // here.
    if (!sourceNamed_ && (source_.empty() || !std::filesystem::exists(source_, ec))) {
        // No source of its own is what a service without overriding values
        // looks like: a successful fetch with nothing in it, not a failure.
        if (!saidNoSource_)
            engine::Log::info("remote config: no source" + (source_.empty() ? std::string() : " at " + source_) +
                              "; fetches succeed with no overriding values");
        saidNoSource_ = true;
        return true;
    }
    nlohmann::json doc;
    std::string text, error;
    bool missing = false;
    // The data folder's file is never read through a link; a named source may be one.
    auto links = sourceNamed_ ? engine::SafeFile::Links::Follow : engine::SafeFile::Links::Refuse;
    if (!engine::SafeFile::readText(source_, links, text, error, &missing)) {
        why = missing ? "remote-config source " + source_ + " not found" : "remote-config source " + error;
        return false;
    }
    // Depth-limited: a source nested too deep is refused before anything walks it.
    if (!engine::JsonDocument::parse(text, doc, error)) {
        why = "remote-config source " + source_ + " is malformed: " + error;
        return false;
    }
    if (!doc.is_object()) {
        why = "remote-config source " + source_ + " is malformed: expected an object of key -> value, got " +
              std::string(doc.type_name());
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) out[it.key()] = RemoteValue::fromJson(it.value());
    return true;
}

// The fetched set is copied once per successful fetch; a repeated activation changes nothing, yet
// its continuation still gets the same default task.
void RemoteConfigSandbox::activateAsync(Continuation done) {
    // Within the request: readers right after this call see the fetched values.
    if (fetchedNew_) {
        active_ = fetched_;
        fetchedNew_ = false;
    }
    engine::MainThread::post([done = std::move(done)] { done(RemoteTask{}); });
}
