/*
 * Finds the current engine's service through its host and formats millisecond times for the log.
 */
#include "sdk/remoteconfig/RemoteConfigService.h"

#include <ctime>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "sdk/remoteconfig/RemoteConfigHost.h"

RemoteConfigService& RemoteConfigService::current() {
    return engine::Engine::current().service<RemoteConfigHost>().service();
}

// The division drops the milliseconds, so 1798761605999 prints as "2027-01-01 00:00:05".
std::string RemoteConfigService::formatTime(long long ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                       tm.tm_min, tm.tm_sec);
}
