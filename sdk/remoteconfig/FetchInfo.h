#pragma once
// What the remote-configuration service knows about its latest fetch call.
#include <string>

#include "engine/core/Reflection.h"

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct FetchInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    long long throttledEndTimeMs = 0;  // ms since the epoch; when a throttled fetch may run again
    long long fetchTimeMs = 0;         // ms since the epoch of the last successful fetch (0: never)
    std::string failureMessage;        // why the last fetch failed, for the log
};

KB_ENUM(LastFetchStatus, {LastFetchStatus::Success, "Success"}, {LastFetchStatus::Failure, "Failure"},
        {LastFetchStatus::Pending, "Pending"});
KB_ENUM(FetchFailureReason, {FetchFailureReason::Invalid, "Invalid"}, {FetchFailureReason::Throttled, "Throttled"},
        {FetchFailureReason::Error, "Error"});
