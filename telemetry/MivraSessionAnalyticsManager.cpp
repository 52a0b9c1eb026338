/*
 * Runs a one-second clock from the component's start and, when an enabled milestone's minute
 * comes, reports it and raises its event. Start launches the coroutine, which walks a fixed table
 * tying each threshold to its minute, its enable flag and its event, and hands the threshold's
 * name to SendAnalytics. Sending depends on the analysis manager's gate, while the event is raised
 * whether or not anything was sent. The events belong to the engine and not to the component, so
 * subscribers need no pointer to it.
 */
#include "telemetry/MivraSessionAnalyticsManager.h"

#include "sdk/analytics/AnalyticsService.h"
#include "sdk/attribution/AttributionService.h"
#include "telemetry/MivraAnalysisManager.h"

namespace {
// The flag and the event are pointers to members, so one static table serves every component and
// engine; the objects are supplied only when a row is used.
struct Milestone {
    SessionThreshold value;
    int minutes;
    bool MivraSessionAnalyticsManager::*enabled;
    Event<> MivraSessionAnalyticsManager::Events::*event;
};
}  // namespace

void MivraSessionAnalyticsManager::reflect(Reflector<MivraSessionAnalyticsManager>& r) {
    r.field("for1minutes", &MivraSessionAnalyticsManager::for1minutes)
        .field("for2minutes", &MivraSessionAnalyticsManager::for2minutes)
        .field("for3minutes", &MivraSessionAnalyticsManager::for3minutes)
        .field("for4minutes", &MivraSessionAnalyticsManager::for4minutes)
        .field("for5minutes", &MivraSessionAnalyticsManager::for5minutes)
        .field("for10minutes", &MivraSessionAnalyticsManager::for10minutes)
        .field("for15minutes", &MivraSessionAnalyticsManager::for15minutes)
        .field("for20minutes", &MivraSessionAnalyticsManager::for20minutes)
        .field("for25minutes", &MivraSessionAnalyticsManager::for25minutes)
        .field("for30minutes", &MivraSessionAnalyticsManager::for30minutes)
        .field("for35minutes", &MivraSessionAnalyticsManager::for35minutes)
        .field("for40minutes", &MivraSessionAnalyticsManager::for40minutes)
        .field("currentMinutes", &MivraSessionAnalyticsManager::currentMinutes);
}

void MivraSessionAnalyticsManager::Awake() { Instance.of(engine()) = Ref<MivraSessionAnalyticsManager>(this); }

void MivraSessionAnalyticsManager::Start() { StartCoroutine(Milestones()); }

Routine MivraSessionAnalyticsManager::Milestones() {
    using M = MivraSessionAnalyticsManager;
    static const Milestone kMilestones[] = {
        {SessionThreshold::Session_1_Minutes, 1, &M::for1minutes, &M::Events::on1minuteMethod},
        {SessionThreshold::Session_2_Minutes, 2, &M::for2minutes, &M::Events::on2minuteMethod},
        {SessionThreshold::Session_3_Minutes, 3, &M::for3minutes, &M::Events::on3minuteMethod},
        {SessionThreshold::Session_4_Minutes, 4, &M::for4minutes, &M::Events::on4minuteMethod},
        {SessionThreshold::Session_5_Minutes, 5, &M::for5minutes, &M::Events::on5minuteMethod},
        {SessionThreshold::Session_10_Minutes, 10, &M::for10minutes, &M::Events::on10minuteMethod},
        {SessionThreshold::Session_15_Minutes, 15, &M::for15minutes, &M::Events::on15minuteMethod},
        {SessionThreshold::Session_20_Minutes, 20, &M::for20minutes, &M::Events::on20minuteMethod},
        {SessionThreshold::Session_25_Minutes, 25, &M::for25minutes, &M::Events::on25minuteMethod},
        {SessionThreshold::Session_30_Minutes, 30, &M::for30minutes, &M::Events::on30minuteMethod},
        {SessionThreshold::Session_35_Minutes, 35, &M::for35minutes, &M::Events::on35minuteMethod},
        {SessionThreshold::Session_40_Minutes, 40, &M::for40minutes, &M::Events::on40minuteMethod},
    };
    // Taken before the half-second wait, which is why the deadlines below add 0.5 back.
    const double start = Time::realtimeSinceStartup();
    co_await WaitForSecondsRealtime{0.5};
    currentMinutes = 0;
    // With no analysis manager at this moment the coroutine ends for good: no event is raised
    // either, even if a manager appears later.
    if (!MivraAnalysisManager::instance()) co_return;
    // The bound is inclusive because the last milestone sits at index 40 * 60 = 2400. Index i is
    // handled after i + 1 waits, so the 1-minute row matches at i = 60, about 61.5 seconds after
    // `start`.
    for (int i = 0; i <= 2400; ++i) {
        // Each second is counted from the start, not from the last resume:
        // 2400 waits would otherwise each add up to a frame of lateness.
        const double wait = start + 0.5 + double(i + 1) - Time::realtimeSinceStartup();
        // After a stall the wait is shorter than a second, or even negative, until the count has
        // caught up. No index is skipped, so the equality test below cannot miss a minute.
        co_await WaitForSecondsRealtime{wait};
        for (const Milestone& m : kMilestones) {
            if (i != m.minutes * 60 || !(this->*m.enabled)) continue;
            SendAnalytics(enumName(m.value));
            // Set before the event is raised, so that a handler reading currentMinutes sees the
            // milestone it is called for.
            currentMinutes = m.minutes;
            Event<>& event = events(engine()).*m.event;
            if (!event.empty()) event.raise();
        }
    }
}

void MivraSessionAnalyticsManager::SendAnalytics(const std::string& eventName) {
    MivraAnalysisManager* analysis = MivraAnalysisManager::instance();
    // The gate is read at each send, so changing it during a session affects the milestones still
    // to come.
    if (!analysis || !analysis->sendAnalytics) return;
    // Each service has its own try block, so a failure in attribution neither keeps the event from
    // analytics nor ends the milestone coroutine.
    try {
        // Attribution gets one fixed event name with the milestone as its parameter, while
        // analytics below gets the milestone, such as Session_5_Minutes, as the event name itself.
        AttributionService::current().sendEvent("SESSION", {{"SESSION", eventName}});
    } catch (const std::exception& e) {
        Log::error("attribution event SESSION not sent: " + std::string(e.what()));
    }
    try {
        AnalyticsService::current().logEvent(eventName);
    } catch (const std::exception& e) {
        Log::error("analytics event \"" + eventName + "\" not sent: " + e.what());
    }
}
