// Delayed calls: typed by member pointer, repeating, and what drops them.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {
struct Caller : Component {
    int pings = 0, pongs = 0;
    int cancelAfter = 0;  // Pong cancels its own repetition after this many calls
    static void reflect(Reflector<Caller>& r) { r.method("Ping", &Caller::Ping).method("Pong", &Caller::Pong); }
    void Ping() { ++pings; }
    void Pong() {
        // Cancels from within the call being run. With cancelAfter left at 0 this never matches,
        // since pongs is already 1 at the first comparison.
        if (++pongs == cancelAfter) CancelInvoke(&Caller::Pong);
    }
    // Left out of reflect() on purpose, for the test of methods that cannot be looked up.
    void NotReflected() {}
};
// Reaches its base's reflected method through the base's member pointer.
struct LateCaller : Caller {
    static void reflect(Reflector<LateCaller>& r) { r.base<Caller>(); }
};

using DelayedCalls = EngineFixture;
}  // namespace

TEST_F(DelayedCalls, MemberPointerNamesTheReflectedMethodForEveryForm) {
    auto* c = make("C")->AddComponent<LateCaller>();
    c->Invoke(&Caller::Ping, 0.5f);
    c->Invoke(&Caller::Pong, 0.5f);
    EXPECT_TRUE(c->IsInvoking(&Caller::Ping));
    EXPECT_TRUE(c->IsInvoking("Ping"));  // the same call as content names it
    // Cancelling by member pointer drops the calls of that method alone; the pending Ping still
    // runs.
    c->CancelInvoke(&Caller::Pong);
    EXPECT_FALSE(c->IsInvoking(&Caller::Pong));
    seconds(1);
    EXPECT_EQ(c->pings, 1);
    EXPECT_EQ(c->pongs, 0);
    EXPECT_FALSE(c->IsInvoking(&Caller::Ping));
}

TEST_F(DelayedCalls, RepeatingCallsRunOnTheirGridUntilCancelledEvenFromInside) {
    auto* c = make("C")->AddComponent<Caller>();
    c->InvokeRepeating(&Caller::Ping, 0.5f, 0.25f);
    c->cancelAfter = 3;
    // Due at about 0, 0.1 and 0.2 s; the third call cancels the repetition, so pongs stays at 3
    // for the rest of the run.
    c->InvokeRepeating(&Caller::Pong, 0, 0.1f);
    seconds(0.49);
    EXPECT_EQ(c->pings, 0);
    seconds(0.52);  // 1.01 s: due at 0.5, 0.75 and 1.0
    EXPECT_EQ(c->pings, 3);
    EXPECT_EQ(c->pongs, 3);
    EXPECT_FALSE(c->IsInvoking(&Caller::Pong));
    c->CancelInvoke(&Caller::Ping);
    // Without the cancel, this second would add the calls due at 1.25, 1.5, 1.75 and 2.0 s.
    seconds(1);
    EXPECT_EQ(c->pings, 3);
}

// A delayed call runs whether its object is active or not; destroying the
// component or cancelling drops it.
TEST_F(DelayedCalls, WhatRunsAtTheDueTime) {
    struct Case {
        const char* name;
        void (*between)(Caller&);  // after the call is filed, before it falls due
        // Expected runs of each of the two calls filed below, so the total compared at the end is
        // twice this.
        int pings;
    };
    const Case cases[] = {
        {"active", [](Caller&) {}, 1},
        {"object inactive", [](Caller& c) { c.gameObject().SetActive(false); }, 1},
        {"parent inactive", [](Caller& c) { c.transform().parent()->gameObject().SetActive(false); }, 1},
        {"component disabled", [](Caller& c) { c.setEnabled(false); }, 1},
        {"deactivated and back", [](Caller& c) { c.gameObject().SetActive(false), c.gameObject().SetActive(true); }, 1},
        {"component destroyed", [](Caller& c) { Destroy(&c); }, 0},
        {"object destroyed", [](Caller& c) { Destroy(&c.gameObject()); }, 0},
        {"cancelled", [](Caller& c) { c.CancelInvoke(); }, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* parent = make("Parent");
        auto* c = make("C", &parent->transform())->AddComponent<Caller>();
        // Some cases destroy the component, after which c dangles; the counts are therefore read
        // through the ref, with 0 standing for a component that is gone.
        Ref<Caller> ref(c);
        c->Invoke(&Caller::Ping, 0.5f);
        // By 0.75 s the single call (0.5) and the first repetition (0.6) have come due. The next
        // repetition is at 10.6 s, far outside the run, so a surviving component counts exactly 2.
        c->InvokeRepeating(&Caller::Ping, 0.6f, 10.f);  // a repeating call alike
        k.between(*c);
        seconds(0.25);
        int before = ref ? ref->pings : 0;
        EXPECT_EQ(before, 0);
        seconds(0.5);
        EXPECT_EQ(ref ? ref->pings : 0, 2 * k.pings);
        // Destroy is deferred to the end of a frame, so one frame runs to clear this case's
        // objects before the next makes its own.
        Destroy(parent);
        frames(1);
    }
}

TEST_F(DelayedCalls, RepeatingCallOfAnInactiveObjectKeepsItsGrid) {
    SceneObject* o = make("C");
    auto* c = o->AddComponent<Caller>();
    c->InvokeRepeating(&Caller::Ping, 0.1f, 0.1f);
    o->SetActive(false);
    // Calls fall due at 0.1, 0.2 and so on to 1.0 s, which makes 10. The extra 0.01 s keeps the
    // last from hanging on float rounding.
    seconds(1.01);
    EXPECT_EQ(c->pings, 10);
}

TEST_F(DelayedCalls, AMethodNotReflectedIsABrokenContract) {
    // The outcome depends on the build: with NDEBUG the bad call logs one error and the program
    // goes on, otherwise it ends the process.
    auto* c = make("C")->AddComponent<Caller>();
#ifdef NDEBUG
    std::vector<std::string> errors;
    int token;
    Log::onMessage().add(&token, [&](const std::string& m, LogKind k) {
        if (k == LogKind::Error) errors.push_back(m);
    });
    c->Invoke(&Caller::NotReflected, 0.1f);
    Log::onMessage().removeAll(&token);
    seconds(0.5);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not declared in reflect()"), std::string::npos);
#else
    // The threadsafe style runs the test binary afresh for each death check instead of continuing
    // from a plain fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text is a regular expression, so the parentheses of reflect() are escaped; the
    // plain find() in the other branch needs no escapes.
    EXPECT_DEATH(c->Invoke(&Caller::NotReflected, 0.1f), "C: Invoke: the method given is not declared in reflect\\(\\) of Caller");
    EXPECT_DEATH(c->InvokeRepeating(&Caller::Ping, 0.1f, 0), "InvokeRepeating Ping: the rate 0 is not above 0");
#endif
}
