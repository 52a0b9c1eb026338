#pragma once
// The remote-configuration service: fetch (with a cache expiration),
// activate, fetch information and the dictionary of current values.
// Continuations run on the main thread. A service error may be thrown as
// std::exception from the calls themselves. Implementations:
// RemoteConfigSandbox (desktop, a local JSON source), ScriptedRemoteConfig
// (tests); RemoteConfigHost picks the current engine's one.
#include <functional>
#include <string>

#include "sdk/remoteconfig/FetchInfo.h"
#include "sdk/remoteconfig/RemoteTask.h"
#include "sdk/remoteconfig/RemoteValue.h"

class RemoteConfigService {
public:
    using Continuation = std::function<void(const RemoteTask&)>;

    virtual ~RemoteConfigService() = default;

    // Fetches values; 0 s expiration never answers from the cache.
    virtual void fetchAsync(double cacheExpirationSeconds, Continuation done) = 0;
    // Makes the fetched values the current ones; `done` runs afterwards.
    virtual void activateAsync(Continuation done) = 0;
    virtual FetchInfo info() const = 0;
    virtual RemoteValues allValues() const = 0;

    static RemoteConfigService& current();
    // "2027-01-01 00:00:05" (UTC) for log lines.
    static std::string formatTime(long long msSinceEpoch);
};
