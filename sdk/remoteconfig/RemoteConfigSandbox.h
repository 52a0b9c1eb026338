#pragma once
// Desktop remote configuration. A fetch reads a local JSON object of
// key -> value (the source) after a simulated latency:
//   - source: settings "source", else the --remote-config override, else
//     <data-dir>/remote_config.json;
//   - a malformed source, or a missing one that settings or the option
//     named, fails the fetch with the reason; without a named source and
//     without <data-dir>/remote_config.json a fetch succeeds empty, as a
//     service with no overriding values answers (said once);
//   - "throttleSeconds" > 0: a fetch sooner than that after the last
//     successful one is throttled until then;
//   - "simulate": "error" | "throttled" | "pending" forces an outcome.
// The fetch information follows the latest fetch call: while it is in
// flight the status is Pending. Activation takes effect within the call;
// only its continuation waits for the main-thread queue.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/remoteconfig/RemoteConfigService.h"

class RemoteConfigSandbox : public RemoteConfigService {
public:
    // settings: the "remote_config" section.
    RemoteConfigSandbox(const std::string& dataDir, const nlohmann::json& settings);

    void fetchAsync(double cacheExpirationSeconds, Continuation done) override;
    void activateAsync(Continuation done) override;
    FetchInfo info() const override { return info_; }
    RemoteValues allValues() const override { return active_; }

    const std::string& sourcePath() const { return source_; }
    int fetchCalls() const { return calls_; }

    // The current engine's --remote-config path (the option hands it to
    // each engine as it is made); used when the settings name no source.
    // Empty: none.
    static void setSourceOverride(const std::string& path);
    static const std::string& sourceOverride();

private:
    enum class Simulate { None, Error, Throttled, Pending };
    void complete(int call, const Continuation& done);
    // Reads the source; false with `why` set when it cannot be used.
    bool readSource(RemoteValues& out, std::string& why) const;

    std::string source_;
    bool sourceNamed_ = false;        // by settings or --remote-config: missing is an error
    mutable bool saidNoSource_ = false;
    double latency_ = 0.5;         // real seconds of a fetch round trip
    double throttleSeconds_ = 0;   // 0: never throttled
    Simulate simulate_ = Simulate::None;

    int calls_ = 0;
    long long lastSuccessMs_ = -1;
    RemoteValues fetched_, active_;
    bool fetchedNew_ = false;
    FetchInfo info_;
    // Posted work checks this: the main-thread queue outlives any one engine.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
