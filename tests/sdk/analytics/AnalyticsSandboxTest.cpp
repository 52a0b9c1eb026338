/*
 * Runs the analytics and crash services inside an engine whose data folder is temporary, then
 * checks the JSON lines they leave there. Calls go through current(), and tests move the engine's
 * time on with seconds() to get past latencies and waits. Files are read while the engine still
 * runs, so a line has to be on disk soon after its call and not just at shutdown. One test does
 * without the engine and builds the sandbox directly to look at its settings.
 */
#include "sdk/analytics/AnalyticsSandbox.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/DeviceInfo.h"
#include "sdk/analytics/AnalyticsHost.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/analytics/CrashReporterSandbox.h"
#include "tests/support/EngineFixture.h"

namespace {

// A malformed or half-written line makes parse throw and so fails the test. A missing file gives
// an empty list, so callers assert the count before they index.
std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

class AnalyticsSandboxTest : public testing_support::EngineFixture {
protected:
    // Also called from a test body to build a second engine, which then writes to the same folder
    // as the first.
    engine::EngineConfig config() override {
        auto c = EngineFixture::config();
        c.dataDir = dir.str();
        c.settings = {{"analytics", {{"startupLatencySeconds", 0.5}, {"dependencyStatus", "UnavailableDisabled"}}}};
        return c;
    }
    testing_support::TempDir dir;
};

TEST_F(AnalyticsSandboxTest, EventsAreTypedJsonLinesInTheDataFolder) {
    AnalyticsService& a = AnalyticsService::current();
    // The value's C++ type decides the JSON type: "12" stays a string, 4 an integer and 0.012 a
    // float.
    a.logEvent("Levels", {{"LevelStarted", "12"}});
    a.logEvent("Levels", {{"Skipped", 4}});
    a.logEvent("ad_impression", {{"value", 0.012}, {"currency", "USD"}});
    a.logEvent("NoInternetConnection");
    auto lines = readLines(dir.str() + "/analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "Levels");
    EXPECT_TRUE(lines[0]["params"]["LevelStarted"].is_string());
    EXPECT_TRUE(lines[1]["params"]["Skipped"].is_number_integer());
    EXPECT_EQ(lines[1]["params"]["Skipped"], 4);
    EXPECT_TRUE(lines[2]["params"]["value"].is_number_float());
    EXPECT_EQ(lines[2]["params"]["value"].get<double>(), 0.012);
    // An event without parameters still has the key, as an empty object and not null.
    EXPECT_EQ(lines[3]["params"], nlohmann::json::object());
    for (auto& l : lines) EXPECT_GT(l["t"].get<long long>(), 1700000000000LL);  // ms since the epoch
    // "t" first, as the format reads.
    std::ifstream in(dir.str() + "/analytics.jsonl");
    // Read as raw text because nlohmann::json sorts an object's keys, so the parsed line can't
    // show which one was written first.
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("{\"t\":", 0), 0u);
}

TEST_F(AnalyticsSandboxTest, TimestampsFollowTheEnginesRealTime) {
    AnalyticsService::current().logEvent("a");
    seconds(2);
    AnalyticsService::current().logEvent("b");
    auto lines = readLines(dir.str() + "/analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // Only the difference is compared, as the starting time isn't known to the test; 20 ms of
    // slack is allowed.
    long long dt = lines[1]["t"].get<long long>() - lines[0]["t"].get<long long>();
    EXPECT_NEAR(double(dt), 2000.0, 20.0);
}

TEST_F(AnalyticsSandboxTest, DependencyCheckAnswersAfterItsLatencyWithTheSettingsStatus) {
    // Empty means no answer yet, which keeps that apart from any status.
    std::optional<DependencyStatus> got;
    AnalyticsService::current().checkAndFixDependencies([&](DependencyStatus s) { got = s; });
    // The latency is set to 0.5 s: at 0.4 s there must be no answer, and at 0.6 s there must be
    // one.
    seconds(0.4);
    EXPECT_FALSE(got);
    seconds(0.2);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, DependencyStatus::UnavailableDisabled);
}

TEST_F(AnalyticsSandboxTest, NonFatalErrorsGoToTheirOwnFileWhileCollectionIsOn) {
    CrashReporter& c = CrashReporter::current();
    c.recordNonFatal("weapon unlock failed: no record");
    // An error recorded while collection is off is dropped, so the file holds just the first one.
    c.setCollectionEnabled(false);
    c.recordNonFatal("dropped");
    auto lines = readLines(dir.str() + "/crashes.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["type"], "non_fatal");
    EXPECT_EQ(lines[0]["message"], "weapon unlock failed: no record");
}

// Lines are the player's alone: files 0600 whatever the umask, and no user,
// host or home-folder name in any line, whatever a caller passes.
TEST_F(AnalyticsSandboxTest, LinesArePrivateAndCarryNoPersonalNames) {
    // With no umask a new file gets exactly the mode its writer asks for, so 0600 can't be owed to
    // the shell's settings. The old value is put back before the checks, so a failed assertion
    // can't leave it changed for later tests.
    mode_t old = ::umask(0);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const passwd* pw = ::getpwuid(::geteuid());
    // An account without a passwd entry gives null; the names are then empty and the search below
    // skips them.
    std::string user = pw ? pw->pw_name : "", home = pw ? pw->pw_dir : "";
    // One message carries all four: home folder, user, host and data folder.
    CrashReporter::current().recordNonFatal(fmt::format("cannot open {}/.config/x.json for {} on {} ({}/preferences.json)", home,
                                                        user, host, dir.str()));
    AnalyticsService::current().logEvent("Probe", {AnalyticsParameter("where", home + "/games")});
    ::umask(old);
    for (const char* f : {"crashes.jsonl", "analytics.jsonl"}) {
        std::string path = dir.str() + "/" + f;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // An empty name would be found in any text, and a single letter in nearly any, so names
        // that short are left out.
        for (const std::string& personal : {std::string(host), user, home, dir.str()})
            if (personal.size() > 1) {
                EXPECT_EQ(text.str().find(personal), std::string::npos) << f << ": " << personal << " in " << text.str();
            }
    }
    auto lines = readLines(dir.str() + "/crashes.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // Each name is replaced by a marker and the rest of the message stays readable.
    EXPECT_EQ(lines[0]["message"], "cannot open ~/.config/x.json for <user> on <host> (<data-dir>/preferences.json)");
}

TEST_F(AnalyticsSandboxTest, NonFatalErrorsNameTheSessionRecordingTheEngineWasHanded) {
    CrashReporter::current().recordNonFatal("no recording");
    {
        engine::EngineConfig c = config();
        c.recordingFile = dir.str() + "/session.jsonl";
        // Lives only in this block, beside the fixture's engine, and is gone before the file is
        // read.
        engine::Engine recorded(c);  // a run with --record
        CrashReporter::current().recordNonFatal("recorded");
    }
    auto lines = readLines(dir.str() + "/crashes.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // Without a recording the key is left out, not written empty.
    EXPECT_FALSE(lines[0].contains("replay"));
    EXPECT_EQ(lines[1]["replay"], "<data-dir>/session.jsonl");  // scrubbed like every other path
}

TEST(AnalyticsSandboxSettingsTest, BadSettingsAreNamedAndDefaultsKept) {
    std::vector<std::string> errors;
    // The listener writes into a local vector, so it has to be removed before the test ends. Only
    // errors are collected; other kinds of message don't affect the count.
    engine::Log::onMessage().add(&errors, [&](const std::string& m, engine::LogKind k) {
        if (k == engine::LogKind::Error) errors.push_back(m);
    });
    // Both values are refused, and each gets a message of its own that names its setting. The
    // empty first argument means no data folder.
    AnalyticsSandbox s("", {{"dependencyStatus", "available"}, {"startupLatencySeconds", -1}});
    engine::Log::onMessage().removeAll(&errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("settings analytics.dependencyStatus"), std::string::npos);
    EXPECT_NE(errors[1].find("settings analytics.startupLatencySeconds"), std::string::npos);
    s.logEvent("nowhere");  // no data folder: nothing written, nothing thrown
    // The event is counted even though there is no file for it.
    EXPECT_EQ(s.file().lines(), 1);
}

TEST_F(AnalyticsSandboxTest, OfflineEventsWaitAndGoOutInOrderWithTheirOwnTimes) {
    AnalyticsService& a = AnalyticsService::current();
    const std::string file = dir.str() + "/analytics.jsonl";
    a.logEvent("Levels", {{"LevelStarted", "1"}});
    engine::Network::setOffline(true);
    a.logEvent("Levels", {{"LevelStarted", "2"}});
    // Puts 3 s between the two events made offline, so their stamps can be told apart later.
    seconds(3);
    a.logEvent("Levels", {{"LevelStarted", "3"}});
    EXPECT_EQ(readLines(file).size(), 1u) << "nothing goes out offline";
    engine::Network::setOffline(false);
    // Gives the service time to notice the network and send what waited. Event 4 comes after that
    // and must land behind 2 and 3.
    seconds(1.1);
    a.logEvent("Levels", {{"LevelStarted", "4"}});
    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 4u) << "sent once the network is back, without a restart";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i]["params"]["LevelStarted"], std::to_string(i + 1));
    // The events were 3 s apart, less 100 ms of slack. Stamped on sending, they would be almost
    // equal.
    EXPECT_GE(lines[2]["t"].get<long long>() - lines[1]["t"].get<long long>(), 2900) << "stamped when they happened";
}

}  // namespace
