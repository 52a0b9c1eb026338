// Ambient scenery: the clock, turning and circling objects, delayed
// falls, scale copies, pop-ups and the animated models' switches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/props/ActivateRigidbody.h"
#include "game/props/CircularMovement.h"
#include "game/props/Clock.h"
#include "game/props/DemoAnimationSelector.h"
#include "game/props/DragonExample.h"
#include "game/props/FollowScale.h"
#include "game/props/HitEvent.h"
#include "game/props/WhackAMole.h"
#include "game/props/rotate.h"
#include "tests/support/EngineFixture.h"

namespace {

// Base for the scenery tests: content controllers, a fixed random seed and two helpers. Each test
// builds its own objects and steps the engine.
class Ambient : public testing_support::EngineFixture {
protected:
    // The shipped controllers (pop-up, dragon, mascot) are part of the test.
    EngineConfig config() override { return shippedContent(); }
    void SetUp() override {
        EngineFixture::SetUp();
        // The pop-up test expects one mole to come up twice in a row, which depends on the draws;
        // a fixed seed makes the sequence the same on each run.
        Random::InitState(7);
    }
    Animator* animated(SceneObject* o, const char* controller) {
        auto* a = o->AddComponent<Animator>();
        std::string err;
        // A failed load is reported by the check below but does not stop the test, so later state
        // checks may fail as a consequence.
        a->setController(AnimatorController::load(controller, err));
        EXPECT_TRUE(err.empty()) << err;
        return a;
    }
    static float zAngle(SceneObject* o) {
        Vec3 e = o->transform().localEulerAngles();
        // Folds the angle into 0 to 360, so a hand turned to -6 degrees and one at 354 both read
        // 354.
        return std::fmod(e.z + 360.f, 360.f);
    }
};

}  // namespace

TEST_F(Ambient, ClockRunsItsHandsAndWrapsAtMidnight) {
    auto* obj = make("Clock");
    auto* s = make("Seconds", &obj->transform());
    auto* m = make("Minutes", &obj->transform());
    auto* h = make("Hours", &obj->transform());
    auto* c = obj->AddComponent<::Clock>();
    // Without this the clock would take the device's time, as the last part of the test shows, and
    // not the values set here.
    c->realTime = false;
    c->hour = 23, c->minutes = 59, c->seconds = 58;
    c->pointerSeconds = s, c->pointerMinutes = m, c->pointerHours = h;
    // The extra 0.1 s keeps the readings away from the moment of a tick: they fall at 1.1 s and
    // 2.1 s.
    seconds(1.1);  // 23:59:59
    EXPECT_EQ(c->seconds, 59);
    // Six degrees per second or minute: 59 * 6 = 354.
    EXPECT_NEAR(zAngle(s), 354.f, 0.01f);
    EXPECT_NEAR(zAngle(m), 354.f, 0.01f);
    // The hour hand moves 30 degrees an hour and half a degree a minute: 690 + 29.5 = 719.5, which
    // folds to 359.5.
    EXPECT_NEAR(zAngle(h), 59 * 0.5f + 23 * 30 - 360.f, 0.01f);
    seconds(1.0);
    EXPECT_EQ(c->hour, 0);
    EXPECT_EQ(c->minutes, 0);
    EXPECT_EQ(c->seconds, 0);
    EXPECT_NEAR(zAngle(s), 0.f, 0.01f);
    EXPECT_NEAR(zAngle(h), 0.f, 0.01f);
    // However fast it runs, a frame adds at most one second.
    c->clockSpeed = 1000;
    // Starting from 0 seconds, 30 frames add 30 seconds although the speed would call for far
    // more.
    frames(30);
    EXPECT_EQ(c->seconds, 30);
    // A real-time clock starts at the device's local time.
    auto* real = make("RealClock")->AddComponent<::Clock>();
    frames(1);
    std::tm now = Time::localNow();
    EXPECT_EQ(real->hour, now.tm_hour);
    EXPECT_EQ(real->minutes, now.tm_min);
}

TEST_F(Ambient, CircleKeepsTheHeightAndFacesAlongTheWay) {
    auto* o = make("Gull");
    o->transform().setPosition({3, 2.5f, 1});
    auto* c = o->AddComponent<CircularMovement>();
    // Set before the first frame because the centre is worked out from it: start x 3 less radius 2
    // gives 1, with y and z unchanged.
    c->radius = 2;
    c->speed = 2;
    frames(1);
    EXPECT_EQ(c->center, Vec3(1, 2.5f, 1));
    EXPECT_FLOAT_EQ(c->angle, 2 * (1.f / 60));  // set-up at 0, one frame of 2 rad/s
    // 400 frames at 2/60 rad are about 13.3 rad, a little over two turns, so the angle has to wrap
    // past 2 pi twice while the checks run.
    for (int i = 0; i < 400; ++i) {
        engine->Step();
        Vec3 p = o->transform().position();
        ASSERT_FLOAT_EQ(p.y, 2.5f);
        ASSERT_NEAR(glm::distance(Vec2(p.x, p.z), Vec2(1, 1)), 2.f, 1e-4f);
        ASSERT_LT(c->angle, 6.2831855f);
        ASSERT_GE(c->angle, 0.f);
    }
    // Facing along the way: the next position lies ahead.
    Vec3 before = o->transform().position();
    Vec3 fwd = o->transform().forward();
    frames(1);
    // A positive dot product means the step just taken went the way the object was facing before
    // it; facing backwards would make it negative.
    EXPECT_GT(glm::dot(o->transform().position() - before, fwd), 0.f);
    EXPECT_NEAR(fwd.y, 0.f, 1e-5f);
}

TEST_F(Ambient, TurningFallingAndScaleCopies) {
    auto* spinner = make("Carousel");
    auto* r = spinner->AddComponent<rotate>();
    frames(60);
    EXPECT_NEAR(r->y, 6.f, 1e-3f);  // 0.1 degree a frame
    // The transform is one frame behind the counter: the angle is applied before the 0.1 is added,
    // so 5.9 goes with a counter of 6.
    EXPECT_NEAR(spinner->transform().localEulerAngles().y, 5.9f, 1e-2f);

    auto* crate = make("Crate");
    crate->transform().setPosition({0, 5, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>();
    auto* act = crate->AddComponent<ActivateRigidbody>();
    act->delay = 1;
    frames(1);
    // The test never sets the body kinematic; the script holds it until the delay is over.
    EXPECT_TRUE(rb->isKinematic());
    // With the frame above this makes about 0.92 s, just short of the 1 s delay; the next wait
    // leaves the crate most of a second to fall.
    seconds(0.9);
    EXPECT_FLOAT_EQ(crate->transform().position().y, 5.f);
    seconds(1.0);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_LT(crate->transform().position().y, 5.f);

    auto* bulb = make("Bulb");
    auto* halo = make("Halo");
    halo->AddComponent<FollowScale>()->target = bulb;
    // Three different values, so that a mixed-up axis would show.
    bulb->transform().setLocalScale({0.4f, 0.5f, 0.6f});
    frames(2);
    EXPECT_EQ(halo->transform().localScale(), Vec3(0.4f, 0.5f, 0.6f));
}

TEST_F(Ambient, PopUpsKeepTheirRhythmAndMayRepeat) {
    auto* field = make("Moles");
    std::vector<Animator*> moles;
    auto* w = field->AddComponent<WhackAMole>();
    // Kept off while the list is filled, so the pop-up cycle starts with both moles in it.
    w->setEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* m = make("Mole" + std::to_string(i), &field->transform());
        make("Body", &m->transform());
        moles.push_back(animated(m, "WhackAMole"));
        w->gameObjects.emplace_back(m);
    }
    // Equal limits fix the wait at 0.5 s, leaving only the choice of mole to chance.
    w->minInterval = w->maxInterval = 0.5f;
    w->setEnabled(true);
    // Each pop-up: 0.5 s of wait, then the 1.2 s clip: one every 1.7 s.
    std::vector<std::pair<double, int>> pops;
    // Remembers last frame's state so that a pop-up is recorded once, on entering the state. The
    // same mole counts again only after it has left the state.
    std::vector<bool> was(2, false);
    for (int f = 0; f < 60 * 40; ++f) {
        engine->Step();
        for (int i = 0; i < 2; ++i) {
            bool up = moles[size_t(i)]->currentStateName() == "whackamole";
            if (up && !was[size_t(i)]) pops.emplace_back(Time::time(), i);
            was[size_t(i)] = up;
        }
    }
    // 40 s at 1.7 s each gives about 23 pop-ups, so 20 leaves some margin.
    ASSERT_GE(pops.size(), 20u);
    bool repeated = false;
    for (size_t k = 1; k < pops.size(); ++k) {
        EXPECT_NEAR(pops[k].first - pops[k - 1].first, 1.7, 0.05) << "pop-up " << k;
        repeated |= pops[k].second == pops[k - 1].second;
    }
    EXPECT_TRUE(repeated) << "the same mole may come twice in a row";
    EXPECT_NEAR(pops[0].first, 0.5, 0.05);
}

TEST_F(Ambient, DragonKeysActFromIdleAndOnlyTheFirstKeyOfAFrameCounts) {
    auto* d = make("Dragon");
    Animator* a = animated(d, "Dragon");
    d->AddComponent<DragonExample>();
    frames(2);
    ASSERT_EQ(a->currentStateName(), "IdleSimple");
    // Succeeds when the named parameter is true and the rest of the table is false; otherwise it
    // reports the first parameter that differs.
    auto only = [&](const char* on) {
        for (const char* p : DragonExample::kParameters)
            if (a->GetBool(p) != (std::string(p) == on)) return ::testing::AssertionFailure() << p;
        return ::testing::AssertionSuccess();
    };
    // W and Q in the same frame: W comes first in the table, Q is ignored.
    InputFeed::keyDown(KeyCode::Q);
    // Pressed after Q on purpose: the table's order decides, not the order of the presses.
    InputFeed::keyDown(KeyCode::W);
    frames(1);
    EXPECT_TRUE(only("Walk"));
    // Half a second, for the animator to complete the change of state; the parameter itself is
    // already set after one frame.
    frames(30);
    EXPECT_EQ(a->currentStateName(), "Walk");
    // Out of IdleSimple, a press does nothing.
    InputFeed::keyUp(KeyCode::Q);  // Q released while walking: not Q's state, nothing
    frames(1);
    EXPECT_TRUE(only("Walk"));
    InputFeed::keyDown(KeyCode::T);
    frames(1);
    EXPECT_TRUE(only("Walk"));
    // Releasing W in its state goes back to IdleSimple.
    InputFeed::keyUp(KeyCode::T);
    // T goes up in a frame of its own, so that releasing W is the only key event in the next one.
    frames(1);
    InputFeed::keyUp(KeyCode::W);
    frames(1);
    EXPECT_TRUE(only("IdleSimple"));
    frames(30);
    EXPECT_EQ(a->currentStateName(), "IdleSimple");
    InputFeed::keyDown(KeyCode::D);
    frames(30);
    EXPECT_EQ(a->currentStateName(), "Die");
}

TEST_F(Ambient, MascotModeIsSetOnTheAnimatorBelow) {
    auto* root = make("Mascot");
    auto* model = make("Model", &root->transform());
    Animator* a = animated(model, "Mascot");
    auto* sel = root->AddComponent<DemoAnimationSelector>();
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Bob");
    EXPECT_TRUE(sel->SendMessage("SwitchAnimation", Arg::ofInt(2)));
    // The animator sits on the child and was never assigned by the test, so the selector has to
    // find it below itself.
    EXPECT_EQ(sel->m_Animator.get(), a);
    frames(20);
    EXPECT_EQ(a->GetInteger("Mode"), 2);
    EXPECT_EQ(a->currentStateName(), "Wave");
}

TEST_F(Ambient, EachHitStepsTheShippedMascotsDance) {
    SceneObject* proto = Resources::Load("RobotMascot");
    ASSERT_NE(proto, nullptr);
    SceneObject* m = Instantiate(*proto, Vec3(0), Quat(1, 0, 0, 0), nullptr);
    auto* hit = m->GetComponent<HitEvent>();
    Animator* a = m->GetComponentInChildren<Animator>();
    ASSERT_TRUE(hit && a);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Bob");
    // Three dances in a cycle that starts at "Bob"; the fourth hit shows that it wraps round to
    // "Spin".
    for (const char* dance : {"Spin", "Wave", "Bob", "Spin"}) {
        hit->Fire();
        frames(20);
        EXPECT_EQ(a->currentStateName(), dance);
    }
}
