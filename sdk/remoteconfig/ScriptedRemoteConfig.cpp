/*
 * Plays back scripted outcomes in place of a real fetch. Counters, fetch information and value
 * sets change inside the call and only the continuation waits in the main-thread queue, so a test
 * can inspect the state before the continuation has run.
 */
#include "sdk/remoteconfig/ScriptedRemoteConfig.h"

#include <stdexcept>

#include "engine/core/MainThread.h"

void ScriptedRemoteConfig::fetchAsync(double cacheExpirationSeconds, Continuation done) {
    ++fetches;
    lastCacheExpiration = cacheExpirationSeconds;
    Outcome o = Outcome::Success;
    if (!outcomes.empty()) {
        o = outcomes.front();
        outcomes.pop_front();
    }
    RemoteTask task;
    switch (o) {
        case Outcome::Success:
            fetched = serverValues;
            fetchInfo.lastFetchStatus = LastFetchStatus::Success;
            fetchInfo.fetchTimeMs = 1798761605000;  // 2027-01-01 00:00:05 UTC
            break;
        // Leaves `fetched` alone, so a later activation uses the values of the last successful
        // fetch.
        case Outcome::Failure:
            task.state = RemoteTask::State::Faulted;
            task.error = "scripted failure";
            fetchInfo.lastFetchStatus = LastFetchStatus::Failure;
            fetchInfo.lastFetchFailureReason = FetchFailureReason::Error;
            fetchInfo.failureMessage = task.error;
            break;
        case Outcome::Throttled:
            task.state = RemoteTask::State::Faulted;
            task.error = "scripted throttling";
            fetchInfo.lastFetchStatus = LastFetchStatus::Failure;
            fetchInfo.lastFetchFailureReason = FetchFailureReason::Throttled;
            fetchInfo.throttledEndTimeMs = throttledUntilMs;
            break;
        // The task keeps its default state, Completed; only the fetch status says Pending.
        case Outcome::Pending:
            fetchInfo.lastFetchStatus = LastFetchStatus::Pending;
            break;
        // The fetch information has no canceled status, so it records a Failure while the task
        // itself says Canceled.
        case Outcome::Canceled:
            task.state = RemoteTask::State::Canceled;
            fetchInfo.lastFetchStatus = LastFetchStatus::Failure;
            fetchInfo.lastFetchFailureReason = FetchFailureReason::Error;
            break;
        // By now the call is counted and its outcome used up, but nothing is posted: the
        // continuation does not run and fetchInfo keeps its previous contents.
        case Outcome::Throw:
            throw std::runtime_error("scripted fetch exception");
    }
    engine::MainThread::post([done = std::move(done), task] { done(task); });
}

void ScriptedRemoteConfig::activateAsync(Continuation done) {
    ++activations;
    // Copies on each activation, whether or not a fetch came in between.
    active = fetched;
    engine::MainThread::post([done = std::move(done)] { done(RemoteTask{}); });
}

RemoteValues ScriptedRemoteConfig::allValues() const {
    if (!throwOnAllValues.empty()) throw std::runtime_error(throwOnAllValues);
    return active;
}
