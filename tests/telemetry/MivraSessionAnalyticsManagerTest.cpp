/*
 * Checks that a MivraSessionAnalyticsManager reports play-time milestones on schedule and stops
 * after the last. Flags are switched on through reflection, a frame starts the count, and
 * simulated time is then run forward. A milestone sets currentMinutes, raises its event and, while
 * the analysis manager allows analytics, sends one analytics and one attribution event. The events
 * live with the engine, so tests that subscribe also unsubscribe.
 */
#include "telemetry/MivraSessionAnalyticsManager.h"

#include <gtest/gtest.h>

#include "tests/telemetry/TelemetryFixture.h"

using namespace telemetry_test;

namespace {

class MivraSessionAnalyticsManagerTest : public TelemetryFixture {
protected:
    // The enable flags are editor fields: set them as content would.
    static void enable(MivraSessionAnalyticsManager* s, const char* flag) {
        // Goes through the reflected field by name, the way loaded content does. An unknown name
        // fails the test, but the assertion leaves only this helper, not the calling test.
        const FieldInfo* f = typeOf<MivraSessionAnalyticsManager>().findField(flag);
        ASSERT_NE(f, nullptr) << flag;
        LoadContext ctx;
        ctx.onError = [](const LoadContext&, const std::string& msg) { FAIL() << msg; };
        f->load(s, Json(true), ctx);
    }
    // The analysis manager is created first so that the session manager finds it. With false,
    // `analysis` stays null and must not be used.
    MivraSessionAnalyticsManager* session(bool withAnalysis = true) {
        if (withAnalysis) analysis = make("PluginObject")->AddComponent<MivraAnalysisManager>();
        return make("SessionObject")->AddComponent<MivraSessionAnalyticsManager>();
    }
    MivraAnalysisManager* analysis = nullptr;
};

const char* kFlags[] = {"for1minutes",  "for2minutes",  "for3minutes",  "for4minutes",  "for5minutes",  "for10minutes",
                        "for15minutes", "for20minutes", "for25minutes", "for30minutes", "for35minutes", "for40minutes"};
// Runs parallel to kFlags: index i in both means the same milestone, so the two lists have to
// change together.
const int kMinutes[] = {1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 35, 40};

TEST_F(MivraSessionAnalyticsManagerTest, OneMilestoneAtSixtyNPlusOneAndAHalfSeconds) {
    MivraSessionAnalyticsManager* s = session();
    enable(s, "for5minutes");
    frames(1);  // Start: the milestones count from here
    // Five minutes fall due at 60 * 5 + 1.5 = 301.5 seconds. This stops 0.05 seconds short, and
    // the next step of 0.1 crosses the mark.
    seconds(301.5 - 0.05);
    EXPECT_EQ(s->currentMinutes, 0);
    EXPECT_TRUE(analytics->events.empty());
    seconds(0.1);
    EXPECT_EQ(s->currentMinutes, 5);
    EXPECT_EQ(analytics->names(), std::vector<std::string>{"Session_5_Minutes"});
    ASSERT_EQ(attribution->events.size(), 1u);
    EXPECT_EQ(attribution->events[0].name, "SESSION");
    EXPECT_EQ(attribution->events[0].values, (std::map<std::string, std::string>{{"SESSION", "Session_5_Minutes"}}));
}

TEST_F(MivraSessionAnalyticsManagerTest, AllTwelveInOrderOnScheduleThenTheRoutineEnds) {
    MivraSessionAnalyticsManager* s = session();
    for (const char* f : kFlags) enable(s, f);
    std::vector<std::pair<int, double>> raised;  // minutes, real time
    MivraSessionAnalyticsManager::Events& ev = MivraSessionAnalyticsManager::events(*engine);
    // Same order as kMinutes, since the listeners below pair events and minutes by index.
    Event<>* events[] = {&ev.on1minuteMethod,  &ev.on2minuteMethod,  &ev.on3minuteMethod,  &ev.on4minuteMethod,
                         &ev.on5minuteMethod,  &ev.on10minuteMethod, &ev.on15minuteMethod, &ev.on20minuteMethod,
                         &ev.on25minuteMethod, &ev.on30minuteMethod, &ev.on35minuteMethod, &ev.on40minuteMethod};
    for (int i = 0; i < 12; ++i)
        events[i]->add(this, [this, &raised, i] { raised.push_back({kMinutes[i], engine->realTime()}); });
    frames(1);
    const double t0 = engine->realTime();
    // The last milestone is due at 60 * 40 + 1.5 = 2401.5 seconds, so 2410 seconds cover all
    // twelve.
    seconds(40 * 60 + 10);
    // The listeners hold a reference to the local `raised` and must not outlive it.
    for (Event<>* e : events) e->removeAll(this);

    ASSERT_EQ(raised.size(), 12u);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(kMinutes[i]);
        EXPECT_EQ(raised[i].first, kMinutes[i]);
        const double due = t0 + 60.0 * kMinutes[i] + 1.5;
        EXPECT_GE(raised[i].second, due - 1e-6);
        // A milestone may come at most one frame late. The bound is the same for the first and the
        // fortieth minute, so small delays must not add up.
        EXPECT_LT(raised[i].second, due + engine->config().frameTime + 1e-6);  // no drift over 2400 waits
        names.push_back("Session_" + std::to_string(kMinutes[i]) + "_Minutes");
    }
    EXPECT_EQ(analytics->names(), names);
    EXPECT_EQ(attribution->events.size(), 12u);
    EXPECT_EQ(s->currentMinutes, 40);
    seconds(120);
    EXPECT_EQ(analytics->events.size(), 12u);
}

TEST_F(MivraSessionAnalyticsManagerTest, WithAnalyticsOffMilestonesStillCountAndRaise) {
    MivraSessionAnalyticsManager* s = session();
    analysis->sendAnalytics = false;
    // Holding the check keeps start-up from finishing, so the false set above lasts for the whole
    // run.
    analytics->holdDependencyCheck = true;  // the start-up would switch it back on
    enable(s, "for1minutes");
    int raised = 0;
    MivraSessionAnalyticsManager::events(*engine).on1minuteMethod.add(this, [&] { ++raised; });
    frames(1);
    seconds(62);
    MivraSessionAnalyticsManager::events(*engine).on1minuteMethod.removeAll(this);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(s->currentMinutes, 1);
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_TRUE(attribution->events.empty());
}

TEST_F(MivraSessionAnalyticsManagerTest, NoMilestonesWithoutAnAnalysisManager) {
    MivraSessionAnalyticsManager* s = session(false);
    enable(s, "for1minutes");
    int raised = 0;
    MivraSessionAnalyticsManager::events(*engine).on1minuteMethod.add(this, [&] { ++raised; });
    frames(1);
    // The milestone would be due at 61.5 seconds, so 62 is long enough to show that it does not
    // come.
    seconds(62);
    MivraSessionAnalyticsManager::events(*engine).on1minuteMethod.removeAll(this);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(s->currentMinutes, 0);
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_TRUE(log.has("MivraAnalysisManager instance is null."));
    EXPECT_EQ(MivraSessionAnalyticsManager::Instance.get(), s);
}

}  // namespace
