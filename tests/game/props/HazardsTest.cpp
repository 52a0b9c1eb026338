// Hazards and weapon props: what sets them off (the weapon layer), what
// they do to the level, and the bomb strapped to an opponent.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/KillScript.h"
#include "game/props/AltEnemy.h"
#include "game/props/Bomb.h"
#include "game/props/ExplosionBlast.h"
#include "game/props/Gate.h"
#include "game/props/LevelProps.h"
#include "game/props/TrapScript.h"
#include "game/props/biplane.h"
#include "game/props/burn.h"
#include "game/props/gatescript.h"
#include "tests/game/combat/CombatFixture.h"

using namespace combat_test;

namespace {

// Counts the ends a prop asks for, instead of advancing the game.
struct SpyLevel : LevelManager {
    static void reflect(Reflector<SpyLevel>& r) { r.base<LevelManager>(); }
    // The override does not call the base, so the level goes on after an end is asked for and
    // repeated requests can be counted.
    int ended = 0;
    void EndLevel() override { ++ended; }
};

class Hazards : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        spy = make("SpyLevel")->AddComponent<SpyLevel>();
        // Far more than any test kills, so the count does not run out; spyKills() subtracts from
        // the same 100, and the two must change together.
        spy->totalEnemies = 100;
        // Makes the spy the manager's current level, so that ends and kills requested by props
        // reach it.
        gm->currentLevel = spy;
        level = spy;  // the opponents stand in it
    }
    // A kinematic body with a box, moved by hand (a fist or a stray limb).
    SceneObject* mover(const std::string& name, int layer, const Vec3& at) {
        auto* o = make(name);
        o->setLayer(layer);
        o->transform().setPosition(at);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->setIsKinematic(true);
        // The body is kinematic and so are some of the props it touches, such as the burning
        // target; this asks for contacts between such pairs.
        rb->setReportKinematicContacts(true);
        o->AddComponent<BoxCollider>()->setSize({0.3f, 0.3f, 0.3f});
        return o;
    }
    int spyKills() const { return 100 - spy->totalEnemies; }
    SpyLevel* spy = nullptr;
};

}  // namespace

TEST_F(Hazards, BiplaneEndsTheLevelOnAnyEntryButBurnsOnlyForTheWeapon) {
    struct Case {
        int layer;
        bool fire;
    };
    for (Case c : {Case{LevelProps::kWeaponLayer, true}, Case{0, false}, Case{LevelProps::kThrownLayer, false}}) {
        // The spy outlives each case, so its count starts again here.
        spy->ended = 0;
        auto* plane = make("Biplane");
        plane->transform().setPosition({0, 5, 0});
        auto* rb = plane->AddComponent<Rigidbody>();
        rb->setIsKinematic(true);
        auto* box = plane->AddComponent<BoxCollider>();
        box->setIsTrigger(true);
        box->setSize({2, 1, 2});
        auto* model = make("Plane", &plane->transform());
        auto* anim = model->AddComponent<Animator>();
        // Starts off, so that finding it enabled later shows that the entry switched it on.
        anim->setEnabled(false);
        auto* fire = make("Fire", &plane->transform());
        fire->SetActive(false);
        auto* b = plane->AddComponent<biplane>();
        b->fire = fire;
        b->plane = model;
        // Starts 3 m above the trigger, whose top is at 5.5, so the entry happens only when the
        // test moves it.
        SceneObject* thing = mover("Thing", c.layer, {0, 8, 0});
        frames(2);
        EXPECT_EQ(spy->ended, 0);
        thing->transform().setPosition({0, 5, 0});
        frames(2);
        // At least one: how often a single entry asks for the end is left open.
        EXPECT_GE(spy->ended, 1) << "layer " << c.layer;
        EXPECT_EQ(fire->activeSelf(), c.fire) << "layer " << c.layer;
        EXPECT_TRUE(anim->enabled()) << "layer " << c.layer;
        // Both are removed before the next case; otherwise the old plane would still stand where
        // the next thing enters and add to its count.
        engine->Destroy(plane);
        engine->Destroy(thing);
        frames(1);
    }
}

TEST_F(Hazards, BurningTargetCatchesFireOnlyFromTheWeapon) {
    auto* target = make("Target");
    target->transform().setPosition({0, 1, 0});
    auto* rb = target->AddComponent<Rigidbody>();
    rb->setIsKinematic(true);
    rb->setReportKinematicContacts(true);
    target->AddComponent<BoxCollider>()->setSize({1, 1, 0.3f});
    auto* face = make("Face", &target->transform());
    auto* flames = make("Flames", &target->transform());
    flames->SetActive(false);
    auto* b = target->AddComponent<burn>();
    b->toDisable = {face};
    b->flames = {flames};
    // A limb (layer 0) touching it does nothing.
    SceneObject* limb = mover("Limb", 0, {0, 1, -3});
    frames(1);
    // The target's face is at z -0.15 and the limb now spans -0.35 to -0.05, so they overlap by
    // 0.1 m. At z -3 it was well clear.
    limb->transform().setPosition({0, 1, -0.2f});
    frames(2);
    EXPECT_EQ(spy->ended, 0);
    EXPECT_TRUE(face->activeSelf());
    // The glove does.
    SceneObject* glove = mover("Glove", LevelProps::kWeaponLayer, {1, 1, -3});
    frames(1);
    glove->transform().setPosition({0.3f, 1, -0.2f});
    frames(2);
    // Exactly one, although the limb is still touching the target: its contact adds nothing.
    EXPECT_EQ(spy->ended, 1);
    EXPECT_FALSE(face->activeSelf());
    EXPECT_TRUE(flames->activeSelf());
}

TEST_F(Hazards, ABombStrappedToAnOpponentKillsTheOpponentAndStaysADud) {
    ArmController* arm = makeArm();
    // The arm's own updates are not wanted; the test calls HandleHit directly.
    arm->setEnabled(false);
    arm->cooldownTime = 0;
    OpponentScript* bomber = makeOpponent({0, 0, 0}, "Bomber");
    // Hung under the chest, so the bomb is part of the opponent's hierarchy; that is what sets it
    // apart from the loose bombs in the next test.
    auto* vest = make("Vest", bomber->transform().Find("Chest"));
    auto* vestBlast = make("Explosion", &vest->transform());
    vestBlast->SetActive(false);
    vestBlast->AddComponent<ExplosionBlast>();
    auto* strapped = vest->AddComponent<Bomb>();
    strapped->explosionObj = vestBlast;
    frames(1);
    // The hit lands on the vest, not on the opponent, yet it must count as a kill of the wearer.
    arm->HandleHit(*vest);
    EXPECT_TRUE(bomber->isDead);
    EXPECT_EQ(spyKills(), 1);
    EXPECT_FALSE(vestBlast->activeSelf());
}

TEST_F(Hazards, ALooseBombDownsAndCountsWhatStandsInReachAndSetsOffTheNextBomb) {
    // Everything lives under one level root, as in a level template.
    auto* lvlObj = &spy->gameObject();
    auto bombAt = [&](const char* name, float x) {
        auto* shell = make(name, &lvlObj->transform());
        shell->transform().setPosition({x, 0.5f, 0});
        shell->AddComponent<SphereCollider>()->setRadius(0.45f);
        auto* blastObj = make("Explosion", &shell->transform());
        blastObj->SetActive(false);
        auto* blast = blastObj->AddComponent<ExplosionBlast>();
        blast->radius = 2.5f;
        // The blast is a child of the shell it hides. activeSelf reads an object's own switch, so
        // the blast can still report true below while its shell is off.
        blast->hide = {shell};
        auto* b = shell->AddComponent<Bomb>();
        b->explosionObj = blastObj;
        return b;
    };
    Bomb* first = bombAt("BombA", 0);
    Bomb* second = bombAt("BombB", 2.0f);   // in reach of the first
    Bomb* far = bombAt("BombC", 9.0f);      // in reach of neither
    // Distances decide the outcome, with a reach of 2.5 m. NearA is 1.2 m from the first bomb and
    // NearB is 3.5 m from it but 1.5 m from the second. Safe is 6 m from the nearest bomb, and
    // BombC is 7 m from the second.
    OpponentScript* nearA = makeOpponent({-1.2f, 0, 0}, "NearA");
    OpponentScript* nearB = makeOpponent({3.5f, 0, 0}, "NearB");  // only the second bomb reaches it
    nearB->dontAddKillCount = true;         // prop kills count all the same
    OpponentScript* safe = makeOpponent({-6, 0, 0}, "Safe");
    for (OpponentScript* o : {nearA, nearB, safe}) o->transform().SetParent(&lvlObj->transform());
    frames(1);
    auto* k = make("Shot")->AddComponent<KillScript>();
    // Only the first bomb is hit; what happens to the second one and to NearB must come from the
    // chain.
    k->KillFunction(first->gameObject());
    EXPECT_TRUE(first->explosionObj->activeSelf());
    EXPECT_TRUE(second->explosionObj->activeSelf()) << "the chain";
    EXPECT_FALSE(far->explosionObj->activeSelf());
    EXPECT_FALSE(first->gameObject().activeSelf()) << "the shell is gone";
    EXPECT_TRUE(nearA->isDead);
    EXPECT_TRUE(nearB->isDead);
    EXPECT_FALSE(safe->isDead);
    EXPECT_FALSE(safe->isRagdoll());
    // One each for NearA and NearB: NearB counts despite dontAddKillCount, and the bombs
    // themselves add nothing.
    EXPECT_EQ(spyKills(), 2);
}

TEST_F(Hazards, ATrapFreezesLimbsShotsAndPropsAlike) {
    auto* trap = make("Trap");
    trap->transform().setPosition({0, 0.05f, 0});
    trap->AddComponent<BoxCollider>()->setSize({6, 0.1f, 6});
    trap->AddComponent<TrapScript>();
    // Three kinds of body meet the pad: limbs, a shot on the weapon layer and a crate on the
    // default layer, set apart so that they do not land on each other.
    OpponentScript* o = makeOpponent({-1.5f, 0.1f, 0});
    auto* shot = make("Shot");
    shot->setLayer(LevelProps::kWeaponLayer);
    shot->transform().setPosition({1.5f, 2, 0});
    auto* shotBody = shot->AddComponent<Rigidbody>();
    shot->AddComponent<SphereCollider>()->setRadius(0.1f);
    auto* crate = make("Crate");
    crate->transform().setPosition({0, 3, 1.5f});
    auto* crateBody = crate->AddComponent<Rigidbody>();
    crate->AddComponent<BoxCollider>();
    frames(1);
    o->ActivateRagdoll(Vec3(1, 0, 0), 1500);  // knocked over onto the pad
    // Two seconds; the highest body starts at 3 m and needs less than 0.8 s to fall.
    frames(120);
    for (Rigidbody* b : {shotBody, crateBody}) EXPECT_TRUE(b->isKinematic()) << b->gameObject().name();
    // The root's body is skipped because going limp makes it kinematic anyway, so it would count
    // as frozen without having touched the trap.
    int frozenLimbs = 0;
    for (auto& r : o->ragdollRigidbodies)
        if (r && r.get() != o->characterRigidbody.get() && r->isKinematic()) ++frozenLimbs;
    EXPECT_GE(frozenLimbs, 1);
    // Frozen means frozen: nothing moves any more.
    Vec3 before = crate->transform().position();
    frames(60);
    // An exact comparison after another second: a body that was merely resting could still shift
    // slightly.
    EXPECT_EQ(crate->transform().position(), before);
}

TEST_F(Hazards, GatesOpenAndDrop) {
    // The swing gate: anything in its trigger opens it and frees the way.
    auto* swing = make("SwingGate");
    swing->transform().setPosition({0, 1, 5});
    auto* solid = swing->AddComponent<BoxCollider>();
    // The gate carries two boxes, one that blocks the way and one that senses; opening must switch
    // off both.
    auto* zone = swing->AddComponent<BoxCollider>();
    zone->setIsTrigger(true);
    zone->setSize({2, 2, 2});
    auto* swingAnim = swing->AddComponent<Animator>();
    swingAnim->setEnabled(false);
    swing->AddComponent<gatescript>();
    // The drop gate: the weapon (only) through its trigger drops the load.
    auto* drop = make("DropGate");
    drop->transform().setPosition({0, 1, -5});
    auto* wire = drop->AddComponent<BoxCollider>();
    wire->setIsTrigger(true);
    wire->setSize({2, 2, 0.5f});
    auto* load = make("Load");
    auto* crate = make("Crate", &load->transform());
    crate->transform().setPosition({0, 4, -5});
    auto* crateBody = crate->AddComponent<Rigidbody>();
    crateBody->setIsKinematic(true);
    // The crate is held in two ways, kinematic and without gravity, while the sign below only
    // lacks gravity. The gate has to undo both for the load to fall.
    crateBody->setUseGravity(false);
    crate->AddComponent<BoxCollider>();
    auto* sign = make("Sign");
    sign->transform().setPosition({3, 4, -5});
    auto* signBody = sign->AddComponent<Rigidbody>();
    signBody->setUseGravity(false);
    sign->AddComponent<BoxCollider>();
    auto* g = drop->AddComponent<Gate>();
    // Points at the parent of the crate, which has no body itself, so the gate has to reach the
    // bodies below it.
    g->child = load;
    g->SpriteContainer = sign;
    frames(2);

    SceneObject* limb = mover("Limb", 0, {0, 1, -5});  // not the weapon: the wire ignores it
    SceneObject* limb2 = mover("Limb2", 0, {0, 1, 5});
    frames(2);
    EXPECT_TRUE(crateBody->isKinematic());
    EXPECT_TRUE(wire->enabled());
    EXPECT_TRUE(swingAnim->enabled()) << "anything opens the swing gate";
    EXPECT_FALSE(solid->enabled());
    EXPECT_FALSE(zone->enabled());
    (void)limb2;
    // Taken out of the wire so that the fist is the only thing that can set it off.
    engine->Destroy(limb);
    frames(1);
    // Starts 3 m in front of the wire and is moved in a frame later, so the entry is a clear
    // event.
    SceneObject* fist = mover("Fist", LevelProps::kWeaponLayer, {0, 1, -8});
    frames(1);
    fist->transform().setPosition({0, 1, -5});
    frames(2);
    EXPECT_FALSE(wire->enabled()) << "a drop gate fires once";
    EXPECT_FALSE(crateBody->isKinematic());
    EXPECT_TRUE(crateBody->useGravity());
    EXPECT_TRUE(signBody->useGravity());
    // Half a second of free fall is about 1.2 m, which takes the crate from 4 to about 2.8.
    frames(30);
    EXPECT_LT(crate->transform().position().y, 3.5f) << "the load falls";
}

TEST_F(Hazards, AHitCrateFliesOffAwayFromThePlayer) {
    auto* crate = make("Crate");
    crate->transform().setPosition({0, 0.5f, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->setIsKinematic(true);
    rb->setMass(10);
    crate->AddComponent<BoxCollider>();
    auto* alt = crate->AddComponent<AltEnemy>();
    // Left alone first, to show that the crate stays exactly in place until it is hit.
    frames(10);
    EXPECT_EQ(crate->transform().position(), Vec3(0, 0.5f, 0));
    alt->Fire();
    frames(1);
    EXPECT_FALSE(rb->isKinematic());
    // 2000 N for one 0.02 s step on 10 kg: 4 m/s along +z.
    EXPECT_NEAR(rb->velocity().z, 4.f, 0.3f);
    // At about 4 m/s, ten frames carry it some 0.67 m, beyond the 0.5 asked for.
    frames(10);
    EXPECT_GT(crate->transform().position().z, 0.5f);
}
