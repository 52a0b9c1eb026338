#pragma once
// Test double of the remote-configuration service. Each fetch takes the
// next scripted outcome (Success when the script is empty) and posts its
// continuation to the main-thread queue; Success moves `serverValues` into
// the fetched set, which activation makes current at once.
#include <deque>
#include <string>

#include "sdk/remoteconfig/RemoteConfigService.h"

class ScriptedRemoteConfig : public RemoteConfigService {
public:
    enum class Outcome { Success, Failure, Throttled, Pending, Canceled, Throw };

    void fetchAsync(double cacheExpirationSeconds, Continuation done) override;
    void activateAsync(Continuation done) override;
    FetchInfo info() const override { return fetchInfo; }
    RemoteValues allValues() const override;

    // Scripted behaviour.
    RemoteValues serverValues;  // what a successful fetch delivers
    std::deque<Outcome> outcomes;
    long long throttledUntilMs = 1798761660000;  // 2027-01-01 00:01:00 UTC
    std::string throwOnAllValues;  // non-empty: allValues throws this message

    // State and what was asked.
    FetchInfo fetchInfo;
    RemoteValues fetched, active;
    int fetches = 0;
    int activations = 0;
    double lastCacheExpiration = -1;
};
