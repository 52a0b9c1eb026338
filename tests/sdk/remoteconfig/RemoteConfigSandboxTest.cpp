/*
 * Exercises a remote config service that reads its values from a JSON file after a simulated
 * latency. A fetch reads and judges the source and records the outcome in info(); activateAsync
 * then makes the fetched values visible in allValues(). Continuations of both run later from the
 * main-thread queue, so the tests step frames before they look. Each test has its own data folder:
 * write() puts the source there before a fetch, and sandbox() swaps in a service with other
 * settings. The RemoteValue checks need no engine.
 */
#include "sdk/remoteconfig/RemoteConfigSandbox.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"

#include "engine/platform/DeviceInfo.h"
#include "sdk/remoteconfig/RemoteConfigHost.h"
#include "tests/support/EngineFixture.h"

namespace {

class RemoteConfigSandboxTest : public testing_support::EngineFixture {
protected:
    // Points the engine at this test's own folder, which is a member and so exists before the
    // engine is built. No source is named, so the service looks for remote_config.json in that
    // folder.
    engine::EngineConfig config() override {
        auto c = EngineFixture::config();
        c.dataDir = dir.str();
        c.settings = {{"remote_config", {{"latencySeconds", 0.5}}}};
        return c;
    }
    // Replaces any earlier content. The temporary stream closes at the end of the statement, so a
    // fetch that follows reads the complete text.
    void write(const std::string& text) { std::ofstream(dir.str() + "/remote_config.json") << text; }
    // Installing replaces the service from before, so a reference to the earlier one must not be
    // used afterwards.
    RemoteConfigSandbox& sandbox(nlohmann::json settings = {{"latencySeconds", 0.5}}) {
        return static_cast<RemoteConfigSandbox&>(
            engine->service<RemoteConfigHost>().install(std::make_unique<RemoteConfigSandbox>(dir.str(), settings)));
    }
    // Fetches and runs frames until the continuation has run.
    RemoteTask fetch(RemoteConfigService& s, double wait = 0.6) {
        // Stays empty until the continuation runs, which separates "not called" from a failed
        // task. The continuation writes to this local by reference, so wait has to be longer than
        // the latency: 0.6 s against the default 0.5 s.
        std::optional<RemoteTask> got;
        s.fetchAsync(0, [&](const RemoteTask& t) { got = t; });
        seconds(wait);
        EXPECT_TRUE(got);
        // If the continuation never ran, the check above has already failed, and the default task
        // lets the test go on without reading an empty optional.
        return got.value_or(RemoteTask{});
    }
    testing_support::TempDir dir;
};

TEST_F(RemoteConfigSandboxTest, FetchedValuesAreActiveAsSoonAsActivationIsAsked) {
    write(R"({"Interstitial_Cooldown": 45, "Show_Banner_Ad": false, "Device_Settings": {"platform": "Android"}, "Title": "Hi"})");
    // The service the host built from the settings in config(), not one installed by the test.
    RemoteConfigService& s = RemoteConfigService::current();
    EXPECT_EQ(static_cast<RemoteConfigSandbox&>(s).sourcePath(), dir.str() + "/remote_config.json");
    EXPECT_TRUE(fetch(s).isCompleted());
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_TRUE(s.allValues().empty());  // fetched, not yet active

    bool activated = false;
    s.activateAsync([&](const RemoteTask&) { activated = true; });
    EXPECT_FALSE(activated);  // the continuation waits for the main-thread queue...
    RemoteValues v = s.allValues();  // ...the values do not
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v["Interstitial_Cooldown"].asDouble(), 45.0);
    EXPECT_EQ(v["Show_Banner_Ad"].asBool(), false);
    // Objects are kept as compact JSON text, so the space after the colon in the source is gone.
    // Plain strings, as with Title below, come without their quotes.
    EXPECT_EQ(v["Device_Settings"].asString(), R"({"platform":"Android"})");
    EXPECT_EQ(v["Title"].asString(), "Hi");
    frames(1);
    EXPECT_TRUE(activated);
}

TEST_F(RemoteConfigSandboxTest, InFlightFetchIsPendingUntilItsLatencyHasPassed) {
    write(R"({"a": 1})");
    RemoteConfigService& s = RemoteConfigService::current();
    bool done = false;
    s.fetchAsync(0, [&](const RemoteTask&) { done = true; });
    // The latency is 0.5 s: still pending at 0.4 s, done at 0.6 s.
    seconds(0.4);
    EXPECT_FALSE(done);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Pending);
    seconds(0.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);

    // Two calls in flight: the first one ends while the latest is still pending.
    LastFetchStatus seenByFirst = LastFetchStatus::Success;
    s.fetchAsync(0, [&](const RemoteTask&) { seenByFirst = s.info().lastFetchStatus; });
    // The first fetch ends at 0.5 s and the second, started at 0.2 s, at 0.7 s. At 0.6 s only the
    // first has run its continuation, and the status it sees is that of the latest fetch. At 0.9 s
    // both are done.
    seconds(0.2);
    s.fetchAsync(0, [](const RemoteTask&) {});
    seconds(0.4);
    EXPECT_EQ(seenByFirst, LastFetchStatus::Pending);
    seconds(0.3);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);
}

TEST_F(RemoteConfigSandboxTest, MissingOrMalformedSourcesFailWithTheirReason) {
    // 100000 nested arrays could exhaust the stack of a recursive reader. The cases keep a raw
    // pointer into this string, so it has to outlive them.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* text;  // null: no file
        const char* reason;
    };
    const Case cases[] = {
        {nullptr, "not found"},  // named by the settings: its absence is a fault
        {R"({"Interstitial_Cooldown": 45,)", "is malformed"},
        {R"([1, 2])", "expected an object"},
        {deep.c_str(), "nested deeper"},  // refused before anything walks it
    };
    // The source is the same file the data folder would give, but naming it turns its absence from
    // an empty success into a failure.
    RemoteConfigService& s = sandbox({{"latencySeconds", 0.5}, {"source", dir.str() + "/remote_config.json"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Each case starts without a file. Removing one that is not there does nothing, so the
        // first round works too.
        std::filesystem::remove(dir.str() + "/remote_config.json");
        if (c.text) write(c.text);
        RemoteTask t = fetch(s);
        EXPECT_TRUE(t.isFaulted());
        FetchInfo info = s.info();
        EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Error);
        // The same reason has to reach both the service's info and the task handed to the
        // continuation.
        EXPECT_NE(info.failureMessage.find(c.reason), std::string::npos) << info.failureMessage;
        EXPECT_NE(t.error.find(c.reason), std::string::npos);
    }
    // None of the failed fetches left anything behind for an activation to publish.
    s.activateAsync([](const RemoteTask&) {});
    EXPECT_TRUE(s.allValues().empty());
}

// A fresh data folder has no source: every launch would log a failed fetch.
// Unless a source was named, that is a service with nothing to override.
TEST_F(RemoteConfigSandboxTest, WithoutASourceAFetchSucceedsEmptyAndSaysSoOnce) {
    int said = 0, errors = 0;
    engine::Log::onMessage().add(this, [&](const std::string& m, engine::LogKind k) {
        said += m.find("no overriding values") != std::string::npos;
        // Counts everything that is not Info, so a warning would fail the test as well.
        errors += k != engine::LogKind::Info;
    });
    RemoteConfigService& s = RemoteConfigService::current();
    // Three fetches on one service and a single notice: the message is not repeated for each
    // fetch.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fetch(s).isCompleted());
        EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);
    }
    s.activateAsync([](const RemoteTask&) {});
    EXPECT_TRUE(s.allValues().empty());
    // Checked before the services below are installed, since those may write log lines of their
    // own.
    EXPECT_EQ(said, 1);
    EXPECT_EQ(errors, 0);
    RemoteConfigSandbox& noFolder = static_cast<RemoteConfigSandbox&>(
        engine->service<RemoteConfigHost>().install(std::make_unique<RemoteConfigSandbox>("", nlohmann::json{{"latencySeconds", 0}})));
    EXPECT_TRUE(fetch(noFolder, 0.05).isCompleted());
    // Named by --remote-config and missing: an error.
    RemoteConfigSandbox::setSourceOverride(dir.str() + "/named.json");
    RemoteConfigSandbox& named = sandbox({{"latencySeconds", 0}});
    // The override is static, so it is reset before it can reach another test. The service built
    // one line earlier still uses named.json, because it took its source when it was constructed.
    RemoteConfigSandbox::setSourceOverride("");
    EXPECT_TRUE(fetch(named, 0.05).isFaulted());
    EXPECT_NE(named.info().failureMessage.find("named.json not found"), std::string::npos);
    engine::Log::onMessage().removeAll(this);
}

TEST_F(RemoteConfigSandboxTest, FetchesSoonerThanTheIntervalAreThrottledUntilItEnds) {
    write(R"({"a": 1})");
    RemoteConfigSandbox& s = sandbox({{"latencySeconds", 0}, {"throttleSeconds", 60}});
    EXPECT_TRUE(fetch(s, 0.05).isCompleted());
    // The throttle interval is measured from this successful fetch, so its time is kept before
    // later attempts can change info().
    const long long first = s.info().fetchTimeMs;
    seconds(10);
    EXPECT_TRUE(fetch(s, 0.05).isFaulted());
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(s.info().lastFetchFailureReason, FetchFailureReason::Throttled);
    // 60 s after the first fetch. The refused attempt 10 s later does not push the end back.
    EXPECT_EQ(s.info().throttledEndTimeMs, first + 60000);
    // About 61 s after the first fetch, just past the 60 s interval.
    seconds(51);
    EXPECT_TRUE(fetch(s, 0.05).isCompleted());
}

TEST_F(RemoteConfigSandboxTest, SimulatedOutcomes) {
    // A valid source, so the outcomes below come from the simulate setting and not from the file.
    write(R"({"a": 1})");
    RemoteConfigSandbox& pending = sandbox({{"latencySeconds", 0}, {"simulate", "pending"}});
    EXPECT_TRUE(fetch(pending, 0.05).isCompleted());
    // The task completes while the status stays Pending, so a caller that looks at the task alone
    // would take this for a finished fetch.
    EXPECT_EQ(pending.info().lastFetchStatus, LastFetchStatus::Pending);
    RemoteConfigSandbox& error = sandbox({{"latencySeconds", 0}, {"simulate", "error"}});
    EXPECT_TRUE(fetch(error, 0.05).isFaulted());
    EXPECT_EQ(error.info().lastFetchFailureReason, FetchFailureReason::Error);
    RemoteConfigSandbox& throttled = sandbox({{"latencySeconds", 0}, {"simulate", "throttled"}});
    EXPECT_TRUE(fetch(throttled, 0.05).isFaulted());
    EXPECT_EQ(throttled.info().lastFetchFailureReason, FetchFailureReason::Throttled);
}

TEST_F(RemoteConfigSandboxTest, SourceComesFromSettingsThenTheOptionThenTheDataFolder) {
    RemoteConfigSandbox::setSourceOverride("/elsewhere/remote.json");
    EXPECT_EQ(sandbox({}).sourcePath(), "/elsewhere/remote.json");
    // The option is still set here, so this shows that a source named in the settings comes before
    // it.
    EXPECT_EQ(sandbox({{"source", "/from/settings.json"}}).sourcePath(), "/from/settings.json");
    // Resets the static option, both to let the lookup reach the data folder and to keep it out of
    // later tests.
    RemoteConfigSandbox::setSourceOverride("");
    EXPECT_EQ(sandbox({{"source", ""}}).sourcePath(), dir.str() + "/remote_config.json");
}

TEST(RemoteValueTest, ReadersAnswerOnlyWhatTheTextSays) {
    EXPECT_EQ(RemoteValue("12.9").asDouble(), 12.9);
    // Spaces around a number are accepted; other trailing text, as in "12 apples" below, is not.
    EXPECT_EQ(RemoteValue(" -3.7 ").asDouble(), -3.7);
    EXPECT_EQ(RemoteValue("1e3").asDouble(), 1000.0);
    // EXPECT_FALSE asks whether the optional holds a value. Text that is not wholly a number gives
    // an empty result, not 12 or 0, so a caller can fall back to its own default.
    EXPECT_FALSE(RemoteValue("12,9").asDouble());
    EXPECT_FALSE(RemoteValue("12 apples").asDouble());
    // Refused although common C parsers accept it; a NaN would make every comparison with it
    // false.
    EXPECT_FALSE(RemoteValue("nan").asDouble());
    EXPECT_FALSE(RemoteValue("").asDouble());
    EXPECT_EQ(RemoteValue("TRUE").asBool(), true);
    // An optional that holds false, unlike "maybe" below, which gives an empty one. A caller has
    // to test for a value before using it as a flag.
    EXPECT_EQ(RemoteValue("0").asBool(), false);
    EXPECT_FALSE(RemoteValue("maybe").asBool());
    EXPECT_EQ(RemoteValue::fromJson(nlohmann::json(45)).asString(), "45");
    EXPECT_EQ(RemoteValue::fromJson(nlohmann::json(true)).asBool(), true);
    EXPECT_EQ(RemoteValue::fromJson(nlohmann::json("x")).asString(), "x");
}

TEST_F(RemoteConfigSandboxTest, OfflineAFetchFailsAndTheNextOneOnlineSucceeds) {
    write(R"({"Interstitial_Cooldown": 45})");
    RemoteConfigService& s = RemoteConfigService::current();
    // The file is in place and valid, so the failure comes from the network state alone. The
    // switch is static and is turned back below.
    engine::Network::setOffline(true);
    EXPECT_TRUE(fetch(s).isFaulted());
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(s.info().lastFetchFailureReason, FetchFailureReason::Error);
    engine::Network::setOffline(false);
    EXPECT_TRUE(fetch(s).isCompleted());
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);
}

}  // namespace
