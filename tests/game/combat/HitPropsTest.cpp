// Props that react to hits (Weapons) and the eat trigger.
#include <gtest/gtest.h>

#include "engine/physics/SphereCollider.h"
#include "game/combat/EatTrigger.h"
#include "game/combat/KillScript.h"
#include "game/combat/Weapons.h"
#include "tests/game/combat/CombatFixture.h"

using namespace combat_test;

namespace {

struct Bomb : Weapons {
    static void reflect(Reflector<Bomb>& r) { r.base<Weapons>(); }
    int fired = 0;
    void Fire() override { ++fired; }
};

class HitProps : public CombatFixture {};

}  // namespace

TEST_F(HitProps, ArmAndProjectileFireAPropButAnOpponentComesFirst) {
    ArmController* arm = makeArm();
    arm->setEnabled(false);
    arm->cooldownTime = 0;
    auto* k = make("Shot")->AddComponent<KillScript>();
    auto* loose = make("Bomb")->AddComponent<Bomb>();
    OpponentScript* o = makeOpponent({0, 0, 0});
    // A bomb strapped to an opponent: hitting it hits the opponent.
    auto* strapped = make("Vest", o->transform().Find("Chest"))->AddComponent<Bomb>();
    frames(1);
    arm->HandleHit(loose->gameObject());
    k->KillFunction(loose->gameObject());
    EXPECT_EQ(loose->fired, 2);
    arm->HandleHit(strapped->gameObject());
    EXPECT_EQ(strapped->fired, 0);
    EXPECT_TRUE(o->isDead);
    // Fire is reachable by name, as content and delayed calls use it.
    loose->SendMessage("Fire");
    EXPECT_EQ(loose->fired, 3);
}

TEST_F(HitProps, EatTriggerRaisesTheEatRequestOncePerBody) {
    auto* mouth = make("Mouth");
    mouth->transform().setPosition({2, 1, 0});
    auto* box = mouth->AddComponent<BoxCollider>();
    box->setIsTrigger(true);
    box->setSize({1, 2, 2});
    auto* eat = mouth->AddComponent<EatTrigger>();
    eat->cooldownTime = 1;
    // A loose crate drops into it: not an opponent, nothing happens.
    auto* crate = make("Crate");
    crate->transform().setPosition({2, 3, 0});
    crate->AddComponent<Rigidbody>();
    crate->AddComponent<SphereCollider>()->setRadius(0.2f);
    ASSERT_EQ(runUntil([&] { return ArmController::retractAll; }, 60), -1);
    // An opponent knocked into it, limb after limb: one request.
    OpponentScript* o = makeOpponent({0, 0, 0});
    frames(1);
    o->ActivateRagdoll(Vec3(1, 0, 0), 4000);
    ASSERT_GT(runUntil([&] { return ArmController::retractAll; }, 60), 0);
    ArmController::retractAll = false;
    frames(20);
    EXPECT_FALSE(ArmController::retractAll);
    // A hit on the prop raises it too, once the cooldown has passed.
    frames(40);
    eat->Fire();
    EXPECT_TRUE(ArmController::retractAll);
}
