// What the arm does to what it touches: hits and their cooldown, grabs,
// pulls, throws, eat strokes, visual-only arms.
#include <gtest/gtest.h>

#include "engine/physics/CharacterJoint.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/Weapons.h"
#include "tests/game/combat/CombatFixture.h"

using namespace combat_test;

namespace {

// A prop whose Fire does nothing but count, so a test can read how often a contact set it off.
struct CountingProp : Weapons {
    static void reflect(Reflector<CountingProp>& r) { r.base<Weapons>(); }
    int fired = 0;
    void Fire() override { ++fired; }
};

// Most tests here call HandleHit themselves instead of letting bodies collide, so the object
// touched and the moment of the contact are exact. The two tests that press the pointer on a real
// stroke or aim say so by running frames after it.
class ArmHits : public CombatFixture {
protected:
    // An arm that has started and is stretching (contacts count).
    ArmController* strikingArm() {
        ArmController* arm = makeArm();
        arm->cooldownTime = 1;
        // The arm gets one frame to start before its flag is set by hand in the next step.
        frames(1);
        // Set directly instead of through a press and a release. HandleHit accepts an opponent
        // only in this phase, as ContactsWhileRetractingNeverCount shows from the other side.
        arm->isExtending = true;
        return arm;
    }
};

}  // namespace

TEST_F(ArmHits, KnockedOpponentBlocksEveryContactForTheCooldown) {
    ArmController* arm = strikingArm();
    arm->setEnabled(false);  // keep the stroke where it is
    OpponentScript* a = makeOpponent({0, 0, 0}, "A");
    OpponentScript* b = makeOpponent({2, 0, 0}, "B");
    frames(1);
    arm->HandleHit(a->gameObject());
    EXPECT_TRUE(a->isDead);
    EXPECT_TRUE(a->isRagdoll());
    EXPECT_EQ(kills(), 1);
    frames(10);  // 0.2 s
    arm->HandleHit(b->gameObject());
    EXPECT_FALSE(b->isRagdoll());
    EXPECT_FALSE(b->isDead);
    // The ten frames already run count too: 10 + 45 = 55 frames of 0.02 s make 1.1 s, just over
    // the cooldown of 1 s.
    frames(45);  // past 1 s since the hit
    arm->HandleHit(b->gameObject());
    EXPECT_TRUE(b->isDead);
    EXPECT_EQ(kills(), 2);
}

TEST_F(ArmHits, GroundNeverStartsTheCooldown) {
    ArmController* arm = strikingArm();
    arm->setEnabled(false);
    OpponentScript* o = makeOpponent({0, 0, 0});
    frames(1);
    // The fixture tags the floor "Ground". No frame runs between the two contacts, so a cooldown
    // started by the floor would still hold and the opponent would stay on its feet.
    arm->HandleHit(*floor);
    arm->HandleHit(o->gameObject());
    EXPECT_TRUE(o->isDead);
    EXPECT_EQ(kills(), 1);
}

TEST_F(ArmHits, ContactsWhileRetractingNeverCount) {
    ArmController* arm = strikingArm();
    arm->setEnabled(false);
    OpponentScript* o = makeOpponent({0, 0, 0});
    frames(1);
    // The flags are switched as they stand on the way back. This is the arm's first contact, so a
    // running cooldown cannot be what turns it down.
    arm->isExtending = false;
    arm->isRetracting = true;
    arm->HandleHit(o->gameObject());
    EXPECT_FALSE(o->isRagdoll());
    EXPECT_EQ(kills(), 0);
}

TEST_F(ArmHits, CountedOnceAndNotAtAllWhenMarked) {
    ArmController* arm = strikingArm();
    arm->setEnabled(false);
    // Without a cooldown all three contacts get through in the same frame. The second hit on the
    // same opponent then adds nothing because that opponent is already counted, not because the
    // arm is waiting.
    arm->cooldownTime = 0;
    OpponentScript* o = makeOpponent({0, 0, 0});
    OpponentScript* spared = makeOpponent({2, 0, 0}, "Spared");
    spared->dontAddKillCount = true;
    frames(1);
    arm->HandleHit(o->gameObject());
    arm->HandleHit(o->gameObject());
    arm->HandleHit(spared->gameObject());
    // One kill from three contacts: 1 for the first, 0 for the repeat, 0 for the marked opponent.
    EXPECT_EQ(kills(), 1);
    EXPECT_TRUE(spared->isRagdoll());  // knocked over all the same
    EXPECT_FALSE(spared->isDead);
}

TEST_F(ArmHits, HitOnAPropFiresItAndShakesTheCamera) {
    ArmController* arm = makeArm();
    frames(1);
    // Pointer events are read by the next frame, so the press needs a frame of its own before the
    // hit.
    press();
    frames(1);  // the press looks the shake up
    // Checked first because the slow motion expected at the end comes through this reference.
    ASSERT_EQ(arm->cameraShake.get(), shake);
    auto* prop = make("Bomb");
    auto* p = prop->AddComponent<CountingProp>();
    // The counter is static and may already hold pops, so the test compares with a reading taken
    // just before the hit.
    int pops = Haptics::popCount();
    arm->HandleHit(*prop);
    EXPECT_EQ(p->fired, 1);
    EXPECT_EQ(Haptics::popCount(), pops + 1);
    // No frame has run since the hit, so time must slow down inside the HandleHit call itself.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);  // the shake's slow motion
}

TEST_F(ArmHits, BurstPlaysWhereACountedContactLandsNeverOnTheFloor) {
    ArmController* arm = strikingArm();
    arm->setEnabled(false);
    // The effect sits on its own object, away from the arm, so its position can match the contact
    // only if the hit moves it there.
    auto* fx = make("Burst")->AddComponent<ParticleSystem>();
    fx->Stop();  // it played on being added
    arm->hitEffect = fx;
    OpponentScript* o = makeOpponent({0, 0, 0});
    frames(1);
    Vec3 at(0.3f, 1.2f, -0.2f);
    // The contact point is an optional second argument, passed by address; other tests leave it
    // out.
    arm->HandleHit(*floor, &at);
    EXPECT_FALSE(fx->isPlaying());
    arm->HandleHit(o->gameObject(), &at);
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_EQ(fx->transform().position(), at);
}

TEST_F(ArmHits, TriggerArmsHitWhatEntersButNotOtherZones) {
    ArmController* arm = strikingArm();
    arm->setEnabled(false);
    OpponentScript* o = makeOpponent({0, 0, 0});
    auto* zone = make("Zone")->AddComponent<BoxCollider>();
    zone->setIsTrigger(true);
    frames(1);
    arm->OnTriggerEnter(*zone);
    // The collider handed over is a limb's, not the root's: the hit has to find its opponent from
    // a child object.
    arm->OnTriggerEnter(*o->transform().Find("Chest")->gameObject().GetComponent<Collider>());
    // Had the zone counted, its cooldown would have held the chest back.
    EXPECT_TRUE(o->isDead);
    EXPECT_EQ(kills(), 1);
}

TEST_F(ArmHits, VisualOnlyArmNeverHitsNorGrabs) {
    ArmController* real = makeArm("Real");
    ArmController* ghost = makeArm("Ghost");
    ghost->onlyVisuals = true;
    ghost->orignalArm = real;
    // With grabAttack on, the ghost would have two ways to affect the opponent, by contact and by
    // grab. The test tries each in turn.
    ghost->grabAttack = true;
    OpponentScript* o = makeOpponent({0, 0, 0});
    frames(1);
    // Forced into the phase in which a normal arm's contact counts, so only onlyVisuals can stop
    // it.
    ghost->isExtending = true;
    ghost->HandleHit(o->gameObject());
    EXPECT_FALSE(o->isRagdoll());
    // Back to rest before the press, so the grab is tried from the state a real press would find.
    ghost->isExtending = false;
    press();
    frames(5);  // the aim ray lies on the opponent
    EXPECT_FALSE(o->isRagdoll());
    EXPECT_FALSE(ghost->externalJoint);
    EXPECT_EQ(kills(), 0);
}

TEST_F(ArmHits, StretchedArmKnocksOverWhatItReaches) {
    OpponentScript* o = makeOpponent({0, 0, -4});
    ArmController* arm = makeArm();
    arm->extendSpeed = 12;
    arm->punchForce = 2000;
    frames(1);
    // The whole route runs here: the press aims, three frames pass, the release starts the
    // stretch, and physics reports the contact of the arm's kinematic box.
    press();
    frames(3);
    release();
    // runUntil gives the number of frames run, or -1 on running out, so anything above 0 means it
    // happened. The limit of 120 frames is 2.4 s at normal speed.
    ASSERT_GT(runUntil([&] { return o->isDead; }, 120), 0);
    EXPECT_EQ(kills(), 1);
    frames(10);
    // Pushed away from the weapon, along +z.
    EXPECT_GT(o->ragdollRigidbodies.back()->velocity().z, 0.5f);
}

// The knock-back's lift (the first weapon's 0.45) throws a body up and back
// instead of folding it where it stands; no lift pushes along the arm only.
TEST_F(ArmHits, KnockLiftThrowsTheBodyUpward) {
    ArmController* arm = strikingArm();
    arm->setEnabled(false);
    arm->punchForce = 2500;
    float rise[2] = {0, 0};
    for (int lifted = 0; lifted < 2; ++lifted) {
        arm->knockLift = lifted ? 0.45f : 0;
        // The two opponents stand at x = 0 and x = 6, so the first body does not lie where the
        // second is hit.
        OpponentScript* o = makeOpponent({lifted * 6.f, 0, 0}, lifted ? "Lifted" : "Flat");
        frames(1);
        arm->HandleHit(o->gameObject());
        ASSERT_TRUE(o->isRagdoll());
        frames(3);
        // Dividing each share by the number of bodies adds up to their plain average vertical
        // speed, with no weighting by mass. One limb spinning upward therefore cannot pass for the
        // whole body rising.
        for (auto& rb : o->ragdollRigidbodies) rise[lifted] += rb->velocity().y / float(o->ragdollRigidbodies.size());
        EXPECT_GT(o->ragdollRigidbodies.back()->velocity().z, 0.5f) << "still thrown away from the weapon";
        // 3 + 60 frames are 1.26 s, more than the 1 s cooldown from strikingArm. Any less than a
        // second and the lifted opponent would fail the ragdoll check above.
        frames(60);  // past the cooldown
    }
    EXPECT_GT(rise[1], 0.f) << "rising";
    // Gravity pulls on both for the same three frames, so the gap between the averages shows what
    // the lift adds.
    EXPECT_GT(rise[1], rise[0] + 0.4f) << "lifted " << rise[1] << " m/s vs " << rise[0];
}

// --- grab, carry, pull, throw -------------------------------------------

class ArmGrab : public CombatFixture {
protected:
    ArmController* grabArm(bool pull) {
        // The last argument leaves out the arm's body and collider, so an opponent can go limp
        // only through the grab, never by being touched.
        ArmController* arm = makeArm("Arm", Vec3(1), false);
        arm->grabAttack = true;
        arm->pullTowards = pull;
        arm->extendSpeed = 15;
        arm->retractSpeed = 15;
        // The hold between stretch and retract: 0.1 s is five frames.
        arm->stayTime = 0.1f;
        return arm;
    }
};

TEST_F(ArmGrab, GrabbedOpponentGoesLimpAndCountsAtTheThrow) {
    OpponentScript* o = makeOpponent({0, 0, 0});
    ArmController* arm = grabArm(false);
    frames(1);
    press();
    frames(2);
    // The pointer is still down. Seizing belongs to the aiming phase, and going limp is separate
    // from being counted, which waits for the throw.
    ASSERT_TRUE(arm->_grabbing);
    EXPECT_EQ(arm->_opponent.get(), o);
    EXPECT_TRUE(o->isRagdoll());
    EXPECT_FALSE(o->isDead);
    ASSERT_TRUE(arm->externalJoint);
    EXPECT_NE(arm->externalJoint->connectedBody(), nullptr);
    // Carried: the drag joint follows the pointer.
    move(kCentreX + 200, kCentreY);
    // 0.6 s of dragging, long enough for the joint to move aside with the pointer.
    frames(30);
    EXPECT_GT(arm->externalJoint->transform().position().x, 0.3f);
    EXPECT_EQ(kills(), 0);

    release(kCentreX + 200, kCentreY);
    // Stops on the very frame the retract flag goes up, which lets the next lines check the state
    // just before and just after the throw.
    ASSERT_GT(runUntil([&] { return arm->isRetracting; }), 0);
    EXPECT_FALSE(o->isDead);  // let go at the end of the stretch, thrown at the first retract frame
    frames(1);
    EXPECT_TRUE(o->isDead);
    EXPECT_EQ(kills(), 1);
    EXPECT_FALSE(arm->_grabbing);
    EXPECT_FALSE(arm->_opponent);
    EXPECT_EQ(arm->externalJoint->connectedBody(), nullptr);
    EXPECT_EQ(o->ragdollRigidbodies.back()->gameObject().layer(), 7);
}

TEST_F(ArmGrab, MarkedOpponentIsThrownButNotCounted) {
    OpponentScript* o = makeOpponent({0, 0, 0});
    o->dontAddKillCount = true;
    ArmController* arm = grabArm(false);
    frames(1);
    press();
    frames(2);
    ASSERT_TRUE(arm->_grabbing);
    release();
    ASSERT_GT(runUntil([&] { return arm->isRetracting; }), 0);
    frames(1);
    EXPECT_FALSE(o->isDead);
    EXPECT_EQ(kills(), 0);
    // The layer change is the proof that the throw took place, since neither isDead nor the kill
    // count moves for a marked opponent.
    EXPECT_EQ(o->ragdollRigidbodies.back()->gameObject().layer(), 7);
}

TEST_F(ArmGrab, PullingArmLetsGoAtTheRelease) {
    OpponentScript* o = makeOpponent({0, 0, 0});
    ArmController* arm = grabArm(true);
    frames(1);
    press();
    frames(2);
    ASSERT_TRUE(arm->_grabbing);
    EXPECT_TRUE(arm->_pulling);
    frames(30);
    // The chest's front face is at z = -0.15, so the grab starts about 13 - 0.3 - 0.15 = 12.55 m
    // out. Falling below 6 within 0.6 s needs a steady pull.
    EXPECT_LT(arm->grabDistance, 6);  // drawn toward 3
    release();
    frames(1);
    // The extend step of a pulling arm ends on its first frame.
    EXPECT_FALSE(arm->isExtending);
    EXPECT_FALSE(arm->_pulling);
    EXPECT_EQ(arm->externalJoint->connectedBody(), nullptr);
    // Letting go and counting are separate steps here as well: the joint is already empty while
    // the opponent is still alive.
    EXPECT_FALSE(o->isDead);  // counted at the first retract frame
    ASSERT_GT(runUntil([&] { return arm->isRetracting; }), 0);
    frames(1);
    EXPECT_TRUE(o->isDead);
}

TEST_F(ArmGrab, StaticCollidersAreNeverGrabbed) {
    // The wall's front face is at z = 0 and the camera at z = -13, which gives the 13 m used
    // below.
    makeWall(0);
    ArmController* arm = grabArm(false);
    frames(1);
    press();
    frames(30);
    EXPECT_FALSE(arm->_grabbing);
    EXPECT_FALSE(arm->externalJoint);
    // It keeps trying: the hit distance from the near plane (0.3 m) each frame.
    EXPECT_NEAR(arm->grabDistance, 13 - 0.3f, 0.01);
}

TEST_F(ArmGrab, EatStrokeBreaksTheHeldOpponent) {
    OpponentScript* o = makeOpponent({0, 0, 0});
    ArmController* arm = grabArm(false);
    frames(1);
    press();
    frames(2);
    ASSERT_TRUE(arm->_grabbing);
    // A static flag, so it reaches every arm; the fixture clears it before each test. No release
    // follows: the request alone has to start the stroke.
    ArmController::retractAll = true;
    frames(1);
    ASSERT_TRUE(arm->eatPerson);
    ASSERT_GT(runUntil([&] { return arm->isRetracting; }), 0);
    frames(2);
    EXPECT_TRUE(o->isDead);
    // The true argument also searches inactive children, so a joint on a switched-off limb would
    // be found.
    EXPECT_TRUE(o->GetComponentsInChildren<CharacterJoint>(true).empty());
}

TEST_F(ArmGrab, PressDuringTheHoldKeepsTheSeizedOpponentForALaterStroke) {
    OpponentScript* o = makeOpponent({0, 0, 0});
    ArmController* arm = grabArm(false);
    // 25 frames of hold, so the second press surely lands before the retract would begin.
    arm->stayTime = 0.5f;
    frames(1);
    press();
    frames(2);
    release();
    ASSERT_GT(runUntil([&] { return !arm->isExtending; }), 0);
    press();  // during the hold: no retract phase, no throw
    frames(3);
    EXPECT_EQ(arm->_opponent.get(), o);
    EXPECT_FALSE(o->isDead);
    release();
    ASSERT_GT(runUntil([&] { return arm->isRetracting; }), 0);
    frames(1);
    EXPECT_TRUE(o->isDead);
    // Two strokes but one throw, so one kill.
    EXPECT_EQ(kills(), 1);
}
