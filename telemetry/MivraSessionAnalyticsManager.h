#pragma once
// Session-time milestones: 1 to 40 minutes of real time after the component
// starts, each enabled milestone is reported to analytics and attribution
// (gated by MivraAnalysisManager::sendAnalytics) and raises its event.
#include <string>

#include "engine/Prelude.h"

// One value per milestone; the value name is also the event name.
enum class SessionThreshold {
    Session_1_Minutes = 0,
    Session_2_Minutes = 1,
    Session_3_Minutes = 2,
    Session_4_Minutes = 3,
    Session_5_Minutes = 4,
    Session_10_Minutes = 5,
    Session_15_Minutes = 6,
    Session_20_Minutes = 7,
    Session_25_Minutes = 8,
    Session_30_Minutes = 9,
    Session_35_Minutes = 10,
    Session_40_Minutes = 11,
};

class MivraSessionAnalyticsManager : public Component {
public:
    // Handler types of the milestone events: no arguments, no result.
    using on1minute = void();
    using on2minute = void();
    using on3minute = void();
    using on4minute = void();
    using on5minute = void();
    using on10minute = void();
    using on15minute = void();
    using on20minute = void();
    using on25minute = void();
    using on30minute = void();
    using on35minute = void();
    using on40minute = void();

    static void reflect(Reflector<MivraSessionAnalyticsManager>& r);

    int currentMinutes = 0;  // minutes of the last milestone reported

    // The last one created, one per engine.
    static inline PerEngine<Ref<MivraSessionAnalyticsManager>, MivraSessionAnalyticsManager> Instance;

    // The milestone events, one set per engine: subscribe with add(owner,
    // &T::Handler), unsubscribe with remove.
    struct Events {
        explicit Events(Engine&) {}
        Event<> on1minuteMethod;
        Event<> on2minuteMethod;
        Event<> on3minuteMethod;
        Event<> on4minuteMethod;
        Event<> on5minuteMethod;
        Event<> on10minuteMethod;
        Event<> on15minuteMethod;
        Event<> on20minuteMethod;
        Event<> on25minuteMethod;
        Event<> on30minuteMethod;
        Event<> on35minuteMethod;
        Event<> on40minuteMethod;
    };
    static Events& events(Engine& engine) { return engine.service<Events>(); }

    void Awake() override;
    void Start() override;

private:
    Routine Milestones();
    void SendAnalytics(const std::string& eventName);

    bool for1minutes = false;
    bool for2minutes = false;
    bool for3minutes = false;
    bool for4minutes = false;
    bool for5minutes = false;
    bool for10minutes = false;
    bool for15minutes = false;
    bool for20minutes = false;
    bool for25minutes = false;
    bool for30minutes = false;
    bool for35minutes = false;
    bool for40minutes = false;
};

KB_ENUM(SessionThreshold, {SessionThreshold::Session_1_Minutes, "Session_1_Minutes"},
        {SessionThreshold::Session_2_Minutes, "Session_2_Minutes"}, {SessionThreshold::Session_3_Minutes, "Session_3_Minutes"},
        {SessionThreshold::Session_4_Minutes, "Session_4_Minutes"}, {SessionThreshold::Session_5_Minutes, "Session_5_Minutes"},
        {SessionThreshold::Session_10_Minutes, "Session_10_Minutes"},
        {SessionThreshold::Session_15_Minutes, "Session_15_Minutes"},
        {SessionThreshold::Session_20_Minutes, "Session_20_Minutes"},
        {SessionThreshold::Session_25_Minutes, "Session_25_Minutes"},
        {SessionThreshold::Session_30_Minutes, "Session_30_Minutes"},
        {SessionThreshold::Session_35_Minutes, "Session_35_Minutes"},
        {SessionThreshold::Session_40_Minutes, "Session_40_Minutes"});
