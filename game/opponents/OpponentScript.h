#pragma once
// A ragdoll opponent: alive, the root body carries it and the limbs follow
// the animator; once hit, the animator stops and every limb is physical.
// A hitter decides whether its hit counts; MarkDead is how it counts one,
// and the level the opponent stands in hears of it (GameState::opponentDown).
#include <deque>
#include <memory>
#include <vector>

#include "engine/Prelude.h"
#include "game/flow/GameState.h"

namespace engine {
class Rigidbody;
class Animator;
class AnimationClip;
class AnimatorOverrideController;
class LookRig;
class MeshRenderer;
}  // namespace engine

class ExpressionsManager;

class OpponentScript : public Component {
public:
    static void reflect(Reflector<OpponentScript>& r);

    // --- fields, in editor order -----------------------------------------
    Ref<Rigidbody> characterRigidbody;              // internal: the root's body
    std::vector<Ref<Rigidbody>> ragdollRigidbodies; // internal: every body below the root, root included
    std::vector<Ref<SceneObject>> brokenBodyparts;  // shown by BreakRagDoll
    Ref<Animator> animator;                         // internal: the root's animator
    Asset<AnimationClip> animationClip;             // replaces the controller's "Action" clip
    float animationSpeed = 1;
    std::shared_ptr<AnimatorOverrideController> animatorOverrideController;  // internal, per opponent
    bool isDead = false;            // counted as killed (set by the hitter)
    bool dontAddKillCount = false;  // arm kills do not count; projectile and prop kills do
    Ref<LookRig> headRig;           // optional; weight 0..1
    Ref<SceneObject> head;          // the rig's look target, moved by the look step
    bool alwaysLook = false;        // rig weight 1 from set-up
    bool lookWhenDead = false;      // going ragdoll starts a look-at-the-victim episode
    // An episode is running (all opponents of the engine).
    static inline EngineValue<bool, &GameState::lookAtDead> lookAtDead;
    bool pauseLook = false;         // internal: look target frozen
    Ref<MeshRenderer> mainMat;      // main body, hidden 0.5 s after a break
    Ref<SceneObject> expressionsHead;            // parent of the face set copy
    Ref<ExpressionsManager> expressionsManager;  // template: the set to copy; after set-up: the copy
    // Alive, the root body only turns about the vertical: its limbs are
    // kinematic and never touch the floor, so a toppled character would sink
    // through it head first. Off: the standing character may tip over.
    bool keepUpright = true;

    // --- operations --------------------------------------------------------
    // Switches to ragdoll and pushes every limb with direction * force, a
    // continuous force over one physics step (not an impulse).
    void ActivateRagdoll(Vec3 direction, float force);
    void BreakRagDoll();             // destroys every joint below the root, shows the broken parts
    void MainBodyOffWithDelay();     // hides mainMat's object
    void ChangeRagdollLayers(int layer);  // limbs to `layer`, root collider off
    void PlayReactionAnimation(const Asset<AnimationClip>& reaction);  // "Reaction" clip once, via "PlayReaction"
    void DelayedRigSetup();          // alwaysLook -> rig weight
    // Runs the look episode's pending steps (see LateUpdate).
    Routine _LookAtDead();
    void Shake(Vec3 direction, float force);  // endless random jolts every 0.2 s
    Routine _Shake(Vec3 direction, float force);
    // The same jolts for `seconds` only: the routine is stopped in time.
    Routine ShakeFor(Vec3 direction, float force, float seconds);

    // Counts this opponent as down, once: sets isDead and raises the
    // engine's opponentDown. False when it was down already.
    bool MarkDead();

    // --- queries (bot, tests) ------------------------------------------------
    // ActivateRagdoll has run at least once.
    bool isRagdoll() const { return ragdoll_; }
    // World centre of the limbs' bodies (the root's position when it has none).
    Vec3 bodyCentre() const;

    void Start() override;  // set-up: reads the bodies, animator and face set of the hierarchy
    void FixedUpdate() override;  // keeps the alive character upright
    void LateUpdate() override;   // the look step
    void OnDisable() override;    // drops the look episode's pending steps, as a stopped routine would

private:
    void setUp();
    bool ragdoll_ = false;
    bool setUpDone_ = false;
    // Every frame of a look episode adds a step: a pause that ends 0.5 s
    // later, then an end 0.5 s after that. Game times, oldest first; one
    // routine (_LookAtDead) runs them while any is pending.
    std::deque<double> pauseEnds_, lookEnds_;
    bool lookRunning_ = false;
};
