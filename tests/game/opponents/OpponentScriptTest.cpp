/*
 * Runs opponents spawned from the content templates through their life: build, standing, going
 * limp, breaking apart, looking at a victim, and reaction clips. The tests get opponents from the
 * fixture's spawn(), which puts them under the current level if level() was called earlier, so
 * that call has to come first wherever a look target or shared level matters. After that they step
 * the engine with frames() or seconds() and read back bodies, rigs, animator state or captured log
 * lines. The flag OpponentScript::lookAtDead is static and shared between opponents, so the
 * episode tests run on until it is false again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/LookRig.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/opponents/ExpressionsManager.h"
#include "tests/game/opponents/OpponentFixture.h"

namespace {

// Collects log lines while it is in scope. The handler captures this and is also registered under
// it, so the object has to stay where it was built; the destructor unsubscribes before lines is
// destroyed.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        Log::onMessage().add(this, [this](const std::string& m, LogKind) { lines.push_back(m); });
    }
    ~LogCapture() { Log::onMessage().removeAll(this); }
    // Matches whole lines only: a message that merely contains the text is not counted.
    int count(const std::string& s) const { return int(std::count(lines.begin(), lines.end(), s)); }
};

// The highest point of any collider in the hierarchy (metres above the feet).
float topOf(OpponentScript* o) {
    // Starts far below any real collider so that the first one replaces it; an opponent with no
    // colliders returns this value.
    float top = -1e9f;
    for (Collider* c : o->GetComponentsInChildren<Collider>()) {
        ColliderShape s = c->shape();
        // Only the centre goes through the transform. The extent below is added in the shape's own
        // units, which fits parts that stand upright at scale one.
        Vec3 centre = c->transform().TransformPoint(s.center);
        // A capsule reaches half its height upwards only when its axis is y. With height 0.4 and
        // radius 0.1 that gives 0.2 upright, but 0.1 when it lies along x or z.
        float extent = s.kind == ColliderKind::Capsule && s.direction == 1 ? s.height / 2 : s.radius;
        if (s.kind == ColliderKind::Box) extent = s.size.y / 2;
        top = std::max(top, centre.y + extent);
    }
    return top;
}

}  // namespace

// --- the shipped template ----------------------------------------------------

TEST_F(OpponentFixture, TemplateIsAJointedHumanoidOfCapsulesAndSpheres) {
    // No level() call here, so the opponent is spawned without a parent.
    OpponentScript* o = spawn();
    ASSERT_NE(o, nullptr);
    frames(1);
    std::vector<Rigidbody*> body = limbs(o);
    // limbs() leaves out the root's body, hence the added one: nine limbs and the root are enough.
    EXPECT_GE(body.size() + 1, 10u) << "at least ten bodies, the root's included";
    EXPECT_NEAR(topOf(o), 1.8f, 0.1f) << "about 1.8 m tall";

    for (Rigidbody* b : body) {
        SCOPED_TRACE(b->gameObject().name());
        auto colliders = b->gameObject().GetComponents<Collider>();
        ASSERT_EQ(colliders.size(), 1u) << "one collider per limb";
        ColliderKind k = colliders[0]->shape().kind;
        EXPECT_TRUE(k == ColliderKind::Capsule || k == ColliderKind::Sphere);
        auto* j = b->GetComponent<CharacterJoint>();
        if (b->gameObject().name() == "Hips") {
            EXPECT_EQ(j, nullptr) << "the ragdoll's own root hangs from nothing";
            continue;
        }
        ASSERT_NE(j, nullptr) << "every limb is jointed";
        ASSERT_NE(j->connectedBody(), nullptr);
        EXPECT_TRUE(b->transform().IsChildOf(&j->connectedBody()->transform())) << "joined to a body above it";
    }
    // Hips is the ragdoll's own root: everything else hangs from it.
    EXPECT_EQ(o->GetComponentsInChildren<CharacterJoint>().size(), body.size() - 1);

    Animator* a = o->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    auto ctrl = a->runtimeAnimatorController();
    ASSERT_TRUE(ctrl);
    // The states are searched by clip name because the override controller swaps clips under these
    // same two names, "Action" and "Reaction".
    std::set<std::string> clips;
    for (auto& s : ctrl->states) clips.insert(s.clipName);
    EXPECT_TRUE(clips.count("Action") && clips.count("Reaction"));
    int trig = ctrl->findParameter("PlayReaction");
    // The index has to be checked before use: a negative one cast to size_t would read far outside
    // the parameters.
    ASSERT_GE(trig, 0);
    EXPECT_EQ(ctrl->parameters[size_t(trig)].type, AnimatorParameterType::Trigger);

    EXPECT_TRUE(o->headRig && o->head && o->mainMat && o->expressionsHead);
    ASSERT_FALSE(o->brokenBodyparts.empty());
    for (auto& p : o->brokenBodyparts) EXPECT_FALSE(p->activeSelf()) << "broken parts wait for a break";
}

TEST_F(OpponentFixture, EveryVariantLoads) {
    for (const char* t : {"Opponent", "OpponentBlue", "OpponentGreen", "OpponentYellow", "OpponentPurple"}) {
        SCOPED_TRACE(t);
        // No frame is stepped in this loop, so the five opponents can share one spot without
        // pushing each other away.
        OpponentScript* o = spawn({0, 0, 0}, t);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->animationClip) << "each variant moves its own way";
    }
}

// --- set-up and the ragdoll switch -------------------------------------------

TEST_F(OpponentFixture, AliveTheLimbsFollowTheAnimationAndTheCharacterStands) {
    OpponentScript* o = spawn();
    frames(1);
    ASSERT_TRUE(o->characterRigidbody);
    // Alive and limp are mirror images: here the root is dynamic and the limbs kinematic, and
    // ActivateRagdoll swaps both.
    EXPECT_FALSE(o->characterRigidbody->isKinematic());
    for (Rigidbody* b : limbs(o)) EXPECT_TRUE(b->isKinematic()) << b->gameObject().name();
    EXPECT_EQ(o->ragdollRigidbodies.size(), limbs(o).size() + 1) << "the root's body is one of them";

    Animator* a = o->animator.get();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, o->animationSpeed);
    ASSERT_TRUE(o->animatorOverrideController);
    // Compares pointers, so the slot must hold the very same clip, not an equal one.
    EXPECT_EQ(o->animatorOverrideController->get("Action"), o->animationClip.ptr) << "the opponent's own clip plays";

    // The height after one frame is the baseline, so the test does not depend on the template's
    // exact proportions.
    float head = headBone(o)->position().y;
    seconds(3);
    EXPECT_TRUE(a->enabled());
    EXPECT_NEAR(headBone(o)->position().y, head, 0.05f) << "still standing after 3 s";
}

TEST_F(OpponentFixture, AStandingCharacterThatIsShovedLandsOnItsFeet) {
    // Alive, only the flat base touches the world: a character tipped over
    // would sink head first through the floor, where no stroke can reach it.
    struct Case {
        bool keepUpright;
        bool standsAfter;
    } cases[] = {{true, true}, {false, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.keepUpright ? "kept upright" : "free to tip");
        // The first opponent stays in the scene during the second case; at x -2 and 2 they are 4 m
        // apart and do not meet.
        OpponentScript* o = spawn({c.keepUpright ? -2.f : 2.f, 0.6f, 0});  // dropped from 0.6 m
        // Set before the first frame, so no physics step runs with the other setting.
        o->keepUpright = c.keepUpright;
        frames(1);
        // The spin is about x and z, the axes that tip a standing body over; there is none about
        // the vertical.
        o->characterRigidbody->setAngularVelocity({25, 0, 8});  // rad/s: a hard shove at the feet
        seconds(3);
        // Rules out that the head came down because the opponent went limp.
        EXPECT_FALSE(o->isRagdoll());
        // For a figure about 1.8 m tall, 1.4 m separates a standing head from a toppled one.
        // Comparing the two booleans also makes the free case fail if it stays up.
        EXPECT_EQ(headBone(o)->position().y > 1.4f, c.standsAfter) << headBone(o)->position().y;
    }
}

TEST_F(OpponentFixture, RagdollSwitchMakesEveryLimbDynamicAndPushesIt) {
    OpponentScript* o = spawn();
    frames(1);
    const Vec3 dir(0, 0, 1);
    o->ActivateRagdoll(dir, 600);  // 600 N over one 0.02 s step: 12 N s per limb
    EXPECT_TRUE(o->isRagdoll());
    EXPECT_FALSE(o->animator->enabled());
    EXPECT_TRUE(o->characterRigidbody->isKinematic());
    for (Rigidbody* b : limbs(o)) EXPECT_FALSE(b->isKinematic()) << b->gameObject().name();

    // A frame of 1/60 s is shorter than the 0.02 s physics step, so a single frame may contain
    // none. Two frames last about 0.033 s and are sure to contain one.
    frames(2);
    // The dot product keeps only the speed along the push, so falling does not count towards it.
    for (Rigidbody* b : limbs(o)) EXPECT_GT(glm::dot(b->velocity(), dir), 0.5f) << b->gameObject().name();

    seconds(3);
    EXPECT_LT(headBone(o)->position().y, 0.7f) << "the body fell";
    // The opponent was spawned at z 0, so this is the distance travelled.
    EXPECT_GT(o->bodyCentre().z, 0.3f) << "along the push";
}

TEST_F(OpponentFixture, ZeroForceGoesLimpWithoutAPush) {
    OpponentScript* o = spawn();
    frames(1);
    // The direction is a real one and only the force is zero, so sideways speed cannot come from
    // the push.
    o->ActivateRagdoll({0, 0, 1}, 0);
    frames(2);
    for (Rigidbody* b : limbs(o)) {
        Vec3 v = b->velocity();
        // Leaves out y, where gravity acts, and allows a little sideways speed for limbs tugging
        // at each other through their joints.
        EXPECT_LT(std::hypot(v.x, v.z), 0.3f) << b->gameObject().name() << " moves only under gravity";
    }
}

TEST_F(OpponentFixture, SecondActivationAddsAnotherPush) {
    OpponentScript* o = spawn();
    frames(1);
    o->ActivateRagdoll({1, 0, 0}, 300);
    frames(1);
    Rigidbody* chest = o->transform().Find("Hips/Spine/Chest")->GetComponent<Rigidbody>();
    // Sampled between the two pushes. Were the second call ignored because the body is already
    // limp, the chest would not gain the 0.2 m/s asked for below.
    float once = chest->velocity().x;
    o->ActivateRagdoll({1, 0, 0}, 300);
    frames(1);
    EXPECT_GT(chest->velocity().x, once + 0.2f);
}

// --- breaking apart, layers --------------------------------------------------

TEST_F(OpponentFixture, BreakRagDollRemovesEveryJointAndShowsTheBrokenParts) {
    OpponentScript* o = spawn();
    frames(1);
    o->ActivateRagdoll({0, 0, 1}, 300);
    o->BreakRagDoll();
    frames(1);
    EXPECT_TRUE(o->GetComponentsInChildren<CharacterJoint>(true).empty());
    for (auto& p : o->brokenBodyparts) EXPECT_TRUE(p->activeSelf());
    ASSERT_TRUE(o->mainMat);
    // The reference remains usable at the end because the main body is switched off, not
    // destroyed.
    SceneObject& main = o->mainMat->gameObject();
    // One frame plus 0.4 s is about 0.42 s after the break, and the next wait ends at about 0.62
    // s, so the two checks lie on either side of the half second.
    seconds(0.4);
    EXPECT_TRUE(main.activeSelf()) << "the main body shows for half a second";
    seconds(0.2);
    EXPECT_FALSE(main.activeSelf());

    // Without joints the limbs spread out instead of hanging together.
    seconds(2);
    Vec3 head = headBone(o)->position();
    Vec3 foot = o->transform().Find("Hips/UpperLegL/LowerLegL")->position();
    EXPECT_GT(glm::length(head - foot), 1.0f);
}

TEST_F(OpponentFixture, ChangeRagdollLayersMovesEveryBodyAndSwitchesTheRootColliderOff) {
    OpponentScript* o = spawn();
    frames(1);
    o->ChangeRagdollLayers(7);
    // The list includes the root's body, so this covers the root object as well as the limbs.
    for (auto& r : o->ragdollRigidbodies) EXPECT_EQ(r->gameObject().layer(), 7) << r->gameObject().name();
    Collider* rootCollider = o->GetComponent<Collider>();
    ASSERT_NE(rootCollider, nullptr);
    EXPECT_FALSE(rootCollider->enabled());
}

TEST_F(OpponentFixture, OpponentWithoutARootBodyLogsIssue) {
    // A hand-made opponent: one limb, no body on the root, no animator.
    SceneObject* root = make("Bare");
    SceneObject* limb = make("Limb", &root->transform());
    limb->AddComponent<SphereCollider>();
    limb->AddComponent<Rigidbody>();
    // Added last, so the limb and its body already exist when the script looks for them.
    auto* o = root->AddComponent<OpponentScript>();
    frames(1);
    // Capturing starts after the set-up frame, so the one "issue" counted below comes from
    // ChangeRagdollLayers and not from start-up.
    LogCapture log;
    o->ChangeRagdollLayers(7);
    EXPECT_EQ(limb->layer(), 7);
    EXPECT_EQ(log.count("issue"), 1);
    o->ActivateRagdoll({0, 1, 0}, 10);  // no animator, no root body: tolerated
    EXPECT_FALSE(limb->GetComponent<Rigidbody>()->isKinematic());
}

// --- look step and the look-at-the-victim episode ------------------------------

TEST_F(OpponentFixture, HeadTargetFollowsTheWeaponUntilCounted) {
    // Has to precede spawn(): it registers the manager and the look target that the opponent
    // follows.
    level(5);
    OpponentScript* o = spawn();
    frames(2);
    // The member head is the point that gets moved onto the look target, here 10 m away; the bone
    // in the skeleton is what headBone() returns.
    EXPECT_NEAR(glm::distance(o->head->transform().position(), lookTarget->transform().position()), 0, 1e-4f);
    lookTarget->transform().setPosition({2, 1, -9});
    frames(1);
    EXPECT_NEAR(glm::distance(o->head->transform().position(), Vec3(2, 1, -9)), 0, 1e-4f);
    // Sets the flag directly instead of going through MarkDead or the ragdoll, so only the flag's
    // effect on the look step is tested.
    o->isDead = true;
    lookTarget->transform().setPosition({-3, 1, -9});
    frames(2);
    EXPECT_NEAR(glm::distance(o->head->transform().position(), Vec3(2, 1, -9)), 0, 1e-4f) << "frozen for good";
}

TEST_F(OpponentFixture, LookAtTheVictimRaisesEveryRigAndEndsWithAllWeightsZero) {
    level(5);
    OpponentScript* victim = spawn({0, 0, 0});
    OpponentScript* watcher = spawn({2, 0, 0});
    OpponentScript* keen = spawn({-2, 0, 0});
    // Three different settings: the victim may start an episode, the watcher has it switched off,
    // and keen already looks at full weight before anything happens. The episode must treat them
    // alike.
    victim->lookWhenDead = true;
    watcher->lookWhenDead = false;
    keen->alwaysLook = true;
    keen->lookWhenDead = false;
    seconds(0.2);  // DelayedRigSetup after 0.1 s
    EXPECT_FLOAT_EQ(victim->headRig->weight, 0);
    EXPECT_FLOAT_EQ(keen->headRig->weight, 1);

    victim->ActivateRagdoll({0, 0, 1}, 200);
    // The shared flag is set within the call itself; the rigs are checked one frame later.
    EXPECT_TRUE(OpponentScript::lookAtDead);
    frames(1);
    for (OpponentScript* o : {victim, watcher, keen}) EXPECT_FLOAT_EQ(o->headRig->weight, 1);
    EXPECT_TRUE(watcher->pauseLook);

    // While paused the targets stay where the victim fell.
    Vec3 held = watcher->head->transform().position();
    lookTarget->transform().setPosition({4, 2, -8});
    seconds(0.3);
    EXPECT_NEAR(glm::distance(watcher->head->transform().position(), held), 0, 1e-4f);

    // The steps left by the episode's last frames end about 2 s after the fall. With the 0.3 s
    // above, this wait reaches 2.3 s and is past them.
    seconds(2);
    EXPECT_FALSE(OpponentScript::lookAtDead);
    for (OpponentScript* o : {victim, watcher, keen}) {
        // This includes keen: its weight was 1 before the episode, and alwaysLook does not bring
        // it back afterwards.
        EXPECT_FLOAT_EQ(o->headRig->weight, 0) << o->path();
        EXPECT_FALSE(o->pauseLook);
    }
    EXPECT_NEAR(glm::distance(watcher->head->transform().position(), Vec3(4, 2, -8)), 0, 1e-4f) << "follows again";
}

// Every frame of an episode leaves a step that ends a second later, so a
// victim who falls while the last episode's steps are pending is looked at
// only until they end; an opponent switched off drops its own steps.
TEST_F(OpponentFixture, AnEpisodesPendingStepsEndTheNextOneAndLeaveWithTheOpponent) {
    level(5);
    OpponentScript* first = spawn({0, 0, 0});
    OpponentScript* second = spawn({2, 0, 0});
    OpponentScript* watcher = spawn({-2, 0, 0});
    for (OpponentScript* o : {first, second}) o->lookWhenDead = true;
    seconds(0.2);
    first->ActivateRagdoll({0, 0, 1}, 200);
    // 0.9 s is just inside the episode's second and the further 0.2 s brings it to 1.1 s, just
    // outside.
    seconds(0.9);
    EXPECT_TRUE(OpponentScript::lookAtDead);
    seconds(0.2);
    EXPECT_FALSE(OpponentScript::lookAtDead) << "a second after it began";
    // At 1.1 s, steps started during the first episode are still due until about 2 s, so one of
    // them clears the flag within the next frame.
    second->ActivateRagdoll({0, 0, 1}, 200);
    frames(1);
    EXPECT_FALSE(OpponentScript::lookAtDead) << "ended by a step still pending";
    EXPECT_FLOAT_EQ(watcher->headRig->weight, 0);

    seconds(1.5);  // all steps done
    // Starts an episode by hand, with no new victim. Two frames are enough for the watcher to
    // pause and leave steps of its own before it is switched off.
    OpponentScript::lookAtDead = true;
    frames(2);
    watcher->gameObject().SetActive(false);
    seconds(2.5);  // the others' steps end the episode and run out
    EXPECT_FALSE(OpponentScript::lookAtDead);
    EXPECT_TRUE(watcher->pauseLook) << "its steps stopped with it";
    watcher->gameObject().SetActive(true);
    OpponentScript::lookAtDead = true;
    // 0.7 s and then 1.2 s after the restart lie on either side of one second. A leftover step
    // that resumed with the watcher could end the episode early and fail the first check.
    seconds(0.7);
    EXPECT_TRUE(OpponentScript::lookAtDead) << "a fresh episode lasts its second";
    seconds(0.5);
    EXPECT_FALSE(OpponentScript::lookAtDead);
    EXPECT_FLOAT_EQ(watcher->headRig->weight, 0);
}

// --- reaction clip, shake --------------------------------------------------------

TEST_F(OpponentFixture, ReactionClipPlaysOnceThroughTheTrigger) {
    OpponentScript* o = spawn();
    frames(2);
    EXPECT_EQ(o->animator->currentStateName(), "Action");
    std::string err;
    Asset<AnimationClip> wave{"OpponentWave", AnimationClip::load("OpponentWave", err)};
    ASSERT_TRUE(wave) << err;
    // Changed on the script only. The animator's speed is read before another frame runs, so
    // PlayReactionAnimation itself must copy it over.
    o->animationSpeed = 1.5f;
    o->PlayReactionAnimation(wave);
    // The clip is put into the "Reaction" slot; the "Action" slot keeps the opponent's own motion,
    // which is why it can return there at the end.
    EXPECT_EQ(o->animatorOverrideController->get("Reaction"), wave.ptr);
    EXPECT_FLOAT_EQ(o->animator->speed, 1.5f);
    seconds(0.2);
    EXPECT_EQ(o->animator->currentStateName(), "Reaction");
    seconds(2);
    EXPECT_EQ(o->animator->currentStateName(), "Action") << "back to the opponent's own motion";
}

TEST_F(OpponentFixture, ShakeJoltsEveryLimbEveryFifthOfASecond) {
    OpponentScript* o = spawn();
    frames(1);
    LogCapture log;
    o->Shake({0, 0, 0}, 2);
    // Checked before any frame runs: Shake makes the limbs dynamic within the call.
    for (Rigidbody* b : limbs(o)) EXPECT_FALSE(b->isKinematic());
    seconds(1.0);
    // Jolts at 0, 0.2, 0.4, 0.6 and 0.8 s make five; the one due at 1.0 s may fall on either side
    // of the end, so six is accepted too.
    EXPECT_GE(log.count("Shake"), 5);
    EXPECT_LE(log.count("Shake"), 6);
}

TEST_F(OpponentFixture, ShakeForStopsItsJoltsInTime) {
    OpponentScript* o = spawn();
    frames(1);
    LogCapture log;
    o->StartCoroutine(o->ShakeFor({0, 0, 0}, 2, 0.5f));
    // 0.45 s lies after the third jolt and before the 0.5 s limit, so the count is settled when it
    // is read.
    seconds(0.45);
    EXPECT_EQ(log.count("Shake"), 3) << "at 0, 0.2 and 0.4 s";
    seconds(2);
    EXPECT_EQ(log.count("Shake"), 3) << "none after its time";
}

TEST_F(OpponentFixture, StandingNeighboursFlinchWhenOneGoesDown) {
    level(3);
    OpponentScript* fallen = spawn({0, 0, 0});
    OpponentScript* near = spawn({1.5f, 0, 0});
    OpponentScript* far = spawn({8, 0, 0});
    frames(1);
    // The push goes along -z while the neighbours stand along x, so the falling body is not thrown
    // at them and the flinch is not a collision.
    fallen->ActivateRagdoll({0, 0, -1}, 500);
    fallen->MarkDead();
    seconds(0.2);
    struct Case {
        const char* who;
        OpponentScript* o;
        const char* state;
    } cases[] = {{"a neighbour", near, "Reaction"}, {"one far off", far, "Action"}};
    // The flinch uses the same "Reaction" state as a clip played through PlayReactionAnimation.
    // The near one is 1.5 m away, the far one 8 m.
    for (const Case& c : cases) EXPECT_EQ(c.o->animator->currentStateName(), c.state) << c.who;
}
