// Projectile spawner, impact handler, lifetime and the two followers.
#include <gtest/gtest.h>

#include "engine/physics/SphereCollider.h"
#include "game/combat/BulletManager.h"
#include "game/combat/KillScript.h"
#include "game/combat/PunchFollowBeam.h"
#include "game/combat/PunchFollowScript.h"
#include "game/combat/TimeToLive.h"
#include "tests/game/combat/CombatFixture.h"

using namespace combat_test;

namespace {

class Projectiles : public CombatFixture {
protected:
    // Starts from the combat configuration and so keeps its 0.02 s frame; only the content folder
    // changes, to the one that holds TestBullet.
    engine::EngineConfig config() override {
        auto c = CombatFixture::config();
        c.contentDir = std::string(KB_TEST_FIXTURES) + "/../game/combat/content";
        return c;
    }

    // A spawner whose arm's aiming flag the test sets by hand (the arm
    // itself is switched off).
    BulletManager* spawner(bool rapid = false, bool autoStart = false, bool fixSize = false) {
        // Each call replaces the arm member, so a test that builds several spawners steers the
        // newest one.
        arm = makeArm();
        // Switched off, the arm leaves isFollowingMouse alone: true means the pointer is held, and
        // going back to false is the release that launches.
        arm->setEnabled(false);
        auto* o = make("Spawner");
        o->transform().setPosition(GameManager::weaponPosition + Vec3(0, 0, 0.5f));
        auto* b = o->AddComponent<BulletManager>();
        b->armController = arm;
        b->bulletTemplate.name = "TestBullet";
        b->bulletTemplate.root = engine->LoadTemplate("TestBullet");
        b->rapidFire = rapid;
        b->autoStart = autoStart;
        b->fixSize = fixSize;
        b->BulletSpeed = 1000;
        return b;
    }
    // Counts impact handlers, so it finds held and flying bullets alike.
    int bulletsInScene() { return int(FindObjectsOfType<KillScript>().size()); }

    ArmController* arm = nullptr;
};

}  // namespace

TEST_F(Projectiles, ChargedShotGrowsToItsLimitAndLaunchesOnRelease) {
    BulletManager* b = spawner();
    frames(1);
    EXPECT_FALSE(b->currentBullet);
    arm->isFollowingMouse = true;
    frames(1);
    ASSERT_TRUE(b->currentBullet);
    EXPECT_FLOAT_EQ(b->currentBullet->transform().localScale().x, 1);  // spawned this step
    frames(1);
    // The bullet grows from the step after its spawn: 1 + 0.8 = 1.8. The next step adds 0.799, so
    // the growth itself shrinks while charging.
    EXPECT_NEAR(b->currentBullet->transform().localScale().x, 1.8f, 1e-4);
    frames(1);
    EXPECT_NEAR(b->currentBullet->transform().localScale().x, 1.8f + 0.799f, 1e-4);
    frames(400);  // 8 s of charging: well past the limit
    float s = b->currentBullet->transform().localScale().x;
    // Growth stops once the size has reached 120. As a step adds less than 1, the last one can
    // overshoot only to below 121.
    EXPECT_GE(s, 120);
    EXPECT_LT(s, 121);
    // Taken before the release, because the launch empties currentBullet.
    SceneObject* shot = b->currentBullet.get();
    EXPECT_FALSE(shot->GetComponent<TimeToLive>()->enabled());

    arm->isFollowingMouse = false;
    frames(1);
    EXPECT_FALSE(b->currentBullet);
    EXPECT_EQ(shot->transform().parent(), nullptr);
    EXPECT_TRUE(shot->GetComponent<TimeToLive>()->enabled());
    // The launch push shows up in the velocity only after a physics step has run.
    frames(2);
    // Force over one step: 1000 N * 0.02 s / 1 kg = 20 m/s along the spawner's forward.
    EXPECT_NEAR(shot->GetComponent<Rigidbody>()->velocity().z, 20, 0.5);
}

TEST_F(Projectiles, QuickTapLaunchesAtTheMinimumSizeUnlessFixed) {
    for (bool fixSize : {false, true}) {
        BulletManager* b = spawner(false, false, fixSize);
        frames(1);
        arm->isFollowingMouse = true;
        frames(1);
        SceneObject* shot = b->currentBullet.get();
        ASSERT_TRUE(shot);
        arm->isFollowingMouse = false;
        frames(1);
        // One frame of aiming spawns the bullet at size 1 and leaves no time to grow. The launch
        // then raises it to 60, unless fixSize keeps it at 1.
        EXPECT_FLOAT_EQ(shot->transform().localScale().x, fixSize ? 1.f : 60.f) << "fixSize " << fixSize;
        // Removes the old spawner before the next round makes its own; the launched shot is left
        // alone.
        Destroy(&b->gameObject());
        frames(1);
    }
}

TEST_F(Projectiles, LifetimeStartsAtLaunch) {
    BulletManager* b = spawner(false, true);
    frames(300);  // 6 s in the hand: the 2 s lifetime is not running
    ASSERT_TRUE(b->currentBullet);
    // A Ref turns empty once its object is destroyed, so it can be tested after the bullet is
    // gone. A plain pointer could not.
    Ref<SceneObject> first = b->currentBullet;
    arm->isFollowingMouse = true;
    frames(2);
    arm->isFollowingMouse = false;
    frames(1);
    EXPECT_TRUE(first);
    // Together with the ten frames below this brackets the 2 s lifetime: still there after 95
    // frames, 1.9 s, and gone after 105, 2.1 s.
    frames(95);  // 1.9 s after the launch
    EXPECT_TRUE(first);
    frames(10);
    EXPECT_FALSE(first);
}

TEST_F(Projectiles, AutoStartKeepsOneInHandUntilCharged) {
    BulletManager* b = spawner(false, true);
    frames(20);
    ASSERT_TRUE(b->currentBullet);
    Ref<SceneObject> held = b->currentBullet;
    EXPECT_EQ(held->transform().parent(), &b->transform());
    // Twenty frames have passed and there is still a single bullet: a full hand blocks the next
    // spawn.
    EXPECT_EQ(bulletsInScene(), 1);
    // It keeps the growth left from before (0.5 before the first charge).
    arm->isFollowingMouse = true;
    frames(1);
    EXPECT_EQ(b->currentBullet.get(), held.get());
    // This bullet already existed when aiming began, so it grows in the first step: 1 + 0.5 = 1.5.
    // A bullet spawned by the aiming itself would still be at 1.
    EXPECT_NEAR(held->transform().localScale().x, 1.5f, 1e-4);
    arm->isFollowingMouse = false;
    frames(1);
    EXPECT_EQ(held->transform().parent(), nullptr);
    frames(1);
    // The next one is in the hand again.
    ASSERT_TRUE(b->currentBullet);
    EXPECT_NE(b->currentBullet.get(), held.get());
}

TEST_F(Projectiles, RapidFireSpawnsAndLaunchesOnAlternateSteps) {
    BulletManager* b = spawner(true);
    frames(1);
    arm->isFollowingMouse = true;
    std::vector<bool> holding;
    int launched = 0;
    Ref<SceneObject> last;
    for (int i = 0; i < 10; ++i) {
        frames(1);
        holding.push_back(bool(b->currentBullet));
        // Looks at the bullet held in the step before, and must come before last is overwritten
        // below. Clearing it keeps one launch from being counted twice.
        if (last && last->transform().parent() == nullptr) ++launched, last = nullptr;
        if (b->currentBullet) last = b->currentBullet;
    }
    // Even steps spawn and odd steps launch, so ten steps give five launches.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(holding[size_t(i)], i % 2 == 0) << "step " << i;
    EXPECT_EQ(launched, 5);
    // Releasing while one is in hand launches it.
    frames(1);
    ASSERT_TRUE(b->currentBullet);
    last = b->currentBullet;
    arm->isFollowingMouse = false;
    frames(1);
    EXPECT_FALSE(b->currentBullet);
    EXPECT_EQ(last->transform().parent(), nullptr);
    // The minimum launch size holds for rapid fire too.
    EXPECT_FLOAT_EQ(last->transform().localScale().x, 60);
}

TEST_F(Projectiles, ImpactCountsOnceAlsoForMarkedOpponents) {
    OpponentScript* o = makeOpponent({0, 0, 0});
    o->dontAddKillCount = true;
    auto* p = make("Shot");
    auto* k = p->AddComponent<KillScript>();
    frames(1);
    // Hits a limb first and the root further down; both lead to the same opponent, so the second
    // adds no kill. Unlike an arm's hit, a projectile's counts a marked opponent.
    k->KillFunction(o->ragdollRigidbodies.back()->gameObject());
    EXPECT_TRUE(o->isDead);
    EXPECT_TRUE(o->isRagdoll());
    EXPECT_EQ(kills(), 1);
    k->KillFunction(o->gameObject());
    EXPECT_EQ(kills(), 1);
}

TEST_F(Projectiles, LaunchedShotKnocksOverTheOpponentItFliesInto) {
    OpponentScript* o = makeOpponent({0, 0, -5});
    BulletManager* b = spawner();
    // Chest height, 4 m in front of the opponent. At the 20 m/s of a launch that is about 0.2 s or
    // ten frames, well inside the limit of 100.
    b->transform().setPosition({0, 1.3f, -9});
    frames(1);
    arm->isFollowingMouse = true;
    frames(3);
    arm->isFollowingMouse = false;
    ASSERT_GT(runUntil([&] { return o->isDead; }, 100), 0);
    EXPECT_EQ(kills(), 1);
}

TEST_F(Projectiles, StickingShotStaysOnWhatItHits) {
    auto* target = make("Crate");
    auto* shot = make("Arrow");
    shot->AddComponent<Rigidbody>();
    auto* col = shot->AddComponent<SphereCollider>();
    auto* k = shot->AddComponent<KillScript>();
    k->shouldStick = true;
    frames(1);
    k->KillFunction(*target);
    // Sticking is done by parenting, so the target needs neither a body nor a collider.
    EXPECT_EQ(shot->transform().parent(), &target->transform());
    // A dynamic body would go on moving by itself instead of riding along with its new parent, and
    // an enabled collider could go on touching things.
    EXPECT_TRUE(shot->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(col->enabled());
}

TEST_F(Projectiles, BeamFollowsOnlyWhileAimingOrAtRest) {
    ArmController* a = makeArm();
    a->setEnabled(false);
    auto* tip = make("Tip");
    auto* beam = make("Beam")->AddComponent<PunchFollowBeam>();
    beam->target = tip;
    beam->armController = a;
    auto* fist = make("Fist")->AddComponent<PunchFollowScript>();
    fist->target = tip;
    tip->transform().setPosition({1, 2, 3});
    frames(1);
    EXPECT_EQ(beam->transform().position(), Vec3(1, 2, 3));
    // During a stroke the beam stays at the last place it followed to, while the fist, which has
    // no arm to ask, keeps following the tip.
    a->isExtending = true;
    tip->transform().setPosition({4, 5, 6});
    frames(1);
    EXPECT_EQ(beam->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(fist->transform().position(), Vec3(4, 5, 6));
    // isExtending is still true here, so the beam moves again only because aiming is checked ahead
    // of it.
    a->isFollowingMouse = true;  // aiming wins over the stroke flags
    frames(1);
    EXPECT_EQ(beam->transform().position(), Vec3(4, 5, 6));
}
