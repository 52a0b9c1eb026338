// How a fall reaches the level: the hitter marks the opponent dead and
// reports it once; arm kills of a dontAddKillCount opponent never count,
// projectile kills always do; a grabbed opponent goes limp at once and is
// counted when it is thrown.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/combat/ArmController.h"
#include "game/combat/KillScript.h"
#include "game/opponents/ExpressionsManager.h"
#include "tests/game/opponents/OpponentFixture.h"

namespace {
// The result of Find is dereferenced at once, so the path must exist in the opponent's hierarchy.
// The default is the chest.
SceneObject& limbOf(OpponentScript* o, const char* path = "Hips/Spine/Chest") { return *o->gameObject().Find(path); }
}  // namespace

// Sets up a level with three enemies to count, an arm and a separate object that carries the
// KillScript. The tests call HandleHit, Grab and KillFunction directly, so a strike needs neither
// input nor a collision. The outcome is read from isDead and from totalEnemies, which falls by one
// for each counted opponent.
class KillAccounting : public OpponentFixture {
protected:
    void SetUp() override {
        OpponentFixture::SetUp();
        lvl = level(3);
        SceneObject* armObj = make("Arm");
        armObj->transform().setPosition({0, 1.2f, -5});
        arm = armObj->AddComponent<ArmController>();
        SceneObject* shot = make("Shot");
        kill = shot->AddComponent<KillScript>();
        frames(1);
    }
    // Ready for the next stroke: the press clears the cooldown.
    void nextStroke() { arm->lastHitTime = -arm->cooldownTime; }

    LevelManager* lvl = nullptr;
    ArmController* arm = nullptr;
    KillScript* kill = nullptr;
};

TEST_F(KillAccounting, AnOpponentHitTwiceIsCountedOnce) {
    struct Hitter {
        const char* name;
        bool arm;
    } hitters[] = {{"arm", true}, {"projectile", false}};
    for (auto& h : hitters) {
        SCOPED_TRACE(h.name);
        OpponentScript* o = spawn();
        frames(1);
        // Both hitters share the level, so the count is read anew for each: the arm takes it from
        // 3 to 2, the projectile from 2 to 1.
        int before = lvl->totalEnemies;
        for (int i = 0; i < 2; ++i) {
            // Without this the cooldown could refuse the arm's second hit, and the test would pass
            // without the dead mark being what stops the second count.
            nextStroke();
            if (h.arm) arm->HandleHit(limbOf(o));
            else kill->KillFunction(limbOf(o, "Hips/UpperLegL"));
            frames(1);
        }
        EXPECT_TRUE(o->isDead);
        EXPECT_TRUE(o->isRagdoll());
        EXPECT_EQ(lvl->totalEnemies, before - 1);
    }
}

TEST_F(KillAccounting, DontAddKillCountHoldsForTheArmOnly) {
    OpponentScript* byArm = spawn({-1, 0, 0});
    // The two stand 2 m apart, so that knocking one over does not disturb the other.
    OpponentScript* byShot = spawn({1, 0, 0});
    byArm->dontAddKillCount = byShot->dontAddKillCount = true;
    frames(1);
    arm->HandleHit(limbOf(byArm));
    EXPECT_TRUE(byArm->isRagdoll()) << "knocked over all the same";
    EXPECT_FALSE(byArm->isDead);
    EXPECT_EQ(lvl->totalEnemies, 3);

    kill->KillFunction(limbOf(byShot));
    EXPECT_TRUE(byShot->isDead);
    EXPECT_EQ(lvl->totalEnemies, 2);
}

TEST_F(KillAccounting, AGrabbedOpponentGoesLimpAndCountsWhenThrown) {
    OpponentScript* o = spawn();
    frames(1);
    Rigidbody* chest = limbOf(o).GetComponent<Rigidbody>();
    arm->Grab(chest, &limbOf(o), chest->position());
    EXPECT_TRUE(o->isRagdoll()) << "limp at once";
    EXPECT_FALSE(chest->isKinematic());
    EXPECT_FALSE(o->isDead) << "not counted while held";
    EXPECT_EQ(lvl->totalEnemies, 3);
    // The manager is fetched while the opponent is held and used again after the throw: the same
    // face set must go from a pain face to a dead one.
    ExpressionsManager* face = o->expressionsManager.get();
    ASSERT_NE(face, nullptr);
    bool pain = false;
    for (auto& f : face->painExpressions) pain |= f == face->currentExpression;
    EXPECT_TRUE(pain) << "a pain face while held";
    frames(2);
    Vec3 v = chest->velocity();
    // Only the horizontal speed is checked, since a limp body already gains downward speed from
    // gravity in these two frames.
    EXPECT_LT(std::hypot(v.x, v.z), 0.5f) << "no push at the grab";

    arm->GrabRelease();
    EXPECT_TRUE(o->isDead);
    EXPECT_EQ(lvl->totalEnemies, 2);
    for (auto& r : o->ragdollRigidbodies) EXPECT_EQ(r->gameObject().layer(), 7) << "finished opponents move to layer 7";
    bool dead = false;
    for (auto& f : face->deadExpressions) dead |= f == face->currentExpression;
    EXPECT_TRUE(dead);
    // The count is already 2, so a release that reported again would bring it to 1.
    arm->GrabRelease();  // later retract frames of the same stroke
    EXPECT_EQ(lvl->totalEnemies, 2);
}
