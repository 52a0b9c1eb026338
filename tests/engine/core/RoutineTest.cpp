/*
 * Checks when coroutines and delayed calls resume: on game time, real time, the next frame, a
 * condition or a fixed step, and what ends them early. Each routine of Waiter suspends on one kind
 * of wait and then writes to the component's log, so the log's contents and order show what
 * resumed and when.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {
struct Waiter : Component {
    std::vector<std::string> log;
    int called = 0;
    bool flag = false;
    static void reflect(Reflector<Waiter>& r) { r.method("Ping", &Waiter::Ping).method("Add", &Waiter::Add); }
    void Ping() { log.push_back(fmt::format("ping@{:.2f}", Time::time())); }
    void Add(int n) { called += n; }
    Routine Game(double s) {
        co_await WaitForSeconds{s};
        log.push_back("game");
    }
    Routine Real(double s) {
        co_await WaitForSecondsRealtime{s};
        log.push_back("real");
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame{};
            log.push_back("f" + std::to_string(Time::frameCount()));
        }
    }
    Routine Until() {
        // The predicate is a local of the coroutine, so it lives in the coroutine's frame for as
        // long as the wait is suspended.
        auto ready = [this] { return flag; };
        co_await WaitUntil{ready};
        log.push_back("until");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate{};
        log.push_back(Time::inFixedStep() ? "fixed-inside" : "fixed-after");
    }
};

using Routines = EngineFixture;
}  // namespace

TEST_F(Routines, GameTimeWaitsFreezeAtTimeScaleZeroRealTimeWaitsGoOn) {
    auto* w = make("W")->AddComponent<Waiter>();
    w->StartCoroutine(w->Game(1.0));
    w->StartCoroutine(w->Real(1.0));
    engine->setTimeScale(0);
    seconds(2);
    EXPECT_EQ(w->log, (std::vector<std::string>{"real"}));
    // No game time has passed in those 2 s, so the game wait still owes its full second; 1.05 s
    // covers it with a few frames to spare.
    engine->setTimeScale(1);
    seconds(1.05);
    EXPECT_EQ(w->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Routines, NextFrameResumesOncePerFrameStartingNextFrame) {
    auto* w = make("W")->AddComponent<Waiter>();
    frames(1);
    w->StartCoroutine(w->Frames());
    // One frame has already run, so the three resumes fall in frames 2, 3 and 4. The loop then
    // ends and frame 5 logs nothing.
    frames(4);
    EXPECT_EQ(w->log, (std::vector<std::string>{"f2", "f3", "f4"}));
}

TEST_F(Routines, WaitUntilAndFixedUpdate) {
    auto* w = make("W")->AddComponent<Waiter>();
    w->StartCoroutine(w->Until());
    w->StartCoroutine(w->Fixed());
    // Three frames make 0.05 s, enough for two fixed steps, but the routine waits for one and so
    // logs once.
    frames(3);
    EXPECT_EQ(w->log, (std::vector<std::string>{"fixed-after"}));
    w->flag = true;
    frames(1);
    EXPECT_EQ(w->log.back(), "until");
}

TEST_F(Routines, StopAndDeactivateEndRoutines) {
    SceneObject* o = make("W");
    auto* w = o->AddComponent<Waiter>();
    Coroutine c = w->StartCoroutine(w->Game(0.5));
    w->StopCoroutine(c);
    w->StartCoroutine(w->Real(0.5));
    o->SetActive(false);
    // Reactivating must not revive the routine: the second that follows is longer than both 0.5 s
    // waits, yet nothing is logged.
    o->SetActive(true);
    seconds(1);
    EXPECT_TRUE(w->log.empty());
}

TEST_F(Routines, InvokeByNameOnGameTimeOrderedWithWaits) {
    auto* w = make("W")->AddComponent<Waiter>();
    frames(1);
    w->Invoke("Ping", 0.5f);
    w->StartCoroutine(w->Game(0.25));
    w->Invoke("Ping", 0);  // next frame
    frames(1);
    ASSERT_EQ(w->log.size(), 1u);
    seconds(1);
    ASSERT_EQ(w->log.size(), 3u);
    EXPECT_EQ(w->log[1], "game");
    // Filed at 1/60 s, the call falls due near 0.517 s and runs on a frame boundary, so the stamp
    // may read 0.52 or 0.53; the prefix accepts either.
    EXPECT_TRUE(w->log[2].starts_with("ping@0.5"));
}

TEST_F(Routines, CancelInvokeDropsAllPendingUnknownNamesWarn) {
    auto* w = make("W")->AddComponent<Waiter>();
    std::vector<std::string> warnings;
    int token;
    Log::onMessage().add(&token, [&](const std::string& m, LogKind k) {
        if (k == LogKind::Warning) warnings.push_back(m);
    });
    w->Invoke("Ping", 0.1f);
    w->Invoke("Ping", 0.2f);
    EXPECT_TRUE(w->IsInvoking("Ping"));
    w->CancelInvoke();
    w->Invoke("NoSuchMethod", 0.1f);
    seconds(1);
    // The listener captures a local vector by reference, so it must be removed before the test
    // returns. The address of token is its key; the value is never read.
    Log::onMessage().removeAll(&token);
    EXPECT_TRUE(w->log.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("NoSuchMethod"), std::string::npos);
}

TEST_F(Routines, SendMessageCallsDeclaredMethodsWithArguments) {
    auto* w = make("W")->AddComponent<Waiter>();
    EXPECT_TRUE(w->SendMessage("Add", Arg::ofInt(3)));
    // The float is cut to 2, not rounded to 3, so the sum is 3 + 2 = 5.
    EXPECT_TRUE(w->SendMessage("Add", Arg::ofFloat(2.9f)));
    EXPECT_EQ(w->called, 5);
}
