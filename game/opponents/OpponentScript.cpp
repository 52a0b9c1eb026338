#include "game/opponents/OpponentScript.h"

#include <cmath>
#include <exception>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/LookRig.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/opponents/ExpressionsManager.h"

namespace {
constexpr double kLookStepSeconds = 0.5;
}  // namespace

void OpponentScript::reflect(Reflector<OpponentScript>& r) {
    r.field("characterRigidbody", &OpponentScript::characterRigidbody)
        .field("ragdollRigidbodies", &OpponentScript::ragdollRigidbodies)
        .field("brokenBodyparts", &OpponentScript::brokenBodyparts)
        .field("animator", &OpponentScript::animator)
        .field("animationClip", &OpponentScript::animationClip)
        .field("animationSpeed", &OpponentScript::animationSpeed)
        .field("isDead", &OpponentScript::isDead)
        .field("dontAddKillCount", &OpponentScript::dontAddKillCount)
        .field("headRig", &OpponentScript::headRig)
        .field("head", &OpponentScript::head)
        .field("alwaysLook", &OpponentScript::alwaysLook)
        .field("lookWhenDead", &OpponentScript::lookWhenDead)
        .field("mainMat", &OpponentScript::mainMat)
        .field("expressionsHead", &OpponentScript::expressionsHead)
        .field("expressionsManager", &OpponentScript::expressionsManager)
        .field("keepUpright", &OpponentScript::keepUpright)
        .method("BreakRagDoll", &OpponentScript::BreakRagDoll)
        .method("MainBodyOffWithDelay", &OpponentScript::MainBodyOffWithDelay)
        .method("ChangeRagdollLayers", &OpponentScript::ChangeRagdollLayers)
        .method("DelayedRigSetup", &OpponentScript::DelayedRigSetup);
}

void OpponentScript::Start() {
    if (!setUpDone_) setUp();
}

void OpponentScript::setUp() {
    setUpDone_ = true;
    // 1. Bodies and animator of the hierarchy.
    ragdollRigidbodies.clear();
    for (Rigidbody* b : GetComponentsInChildren<Rigidbody>(true)) ragdollRigidbodies.emplace_back(b);
    characterRigidbody = GetComponent<Rigidbody>();
    animator = GetComponent<Animator>();

    // 2. A per-opponent copy of the controller with this opponent's own clip.
    if (Animator* a = animator.get()) {
        animatorOverrideController = std::make_shared<AnimatorOverrideController>(a->runtimeAnimatorController());
        a->setOverrideController(animatorOverrideController);
        if (animationClip) animatorOverrideController->set("Action", animationClip);
        a->speed = animationSpeed;
    } else {
        Log::errorf("{}: an opponent needs an Animator on its root", path());
    }

    // 3. The face set goes under expressionsHead. A set kept (hidden) inside
    // this opponent is already its own copy, made with the opponent: it is
    // moved there instead of copied again (27 objects a head saved). A set
    // that lives elsewhere is copied.
    if (ExpressionsManager* faces = expressionsManager.get()) {
        Transform* parent = expressionsHead ? &expressionsHead->transform() : &transform();
        Transform& ft = faces->transform();
        Vec3 lp = ft.localPosition(), ls = ft.localScale();
        Quat lr = ft.localRotation();
        SceneObject* set = &faces->gameObject();
        if (ft.IsChildOf(&transform()) && !set->isTemplate()) ft.SetParent(parent, false);
        else set = Instantiate(*set, parent);
        if (set) {
            set->transform().setLocalPosition(lp);
            set->transform().setLocalRotation(lr);
            set->transform().setLocalScale(ls);
            set->SetActive(true);
            expressionsManager = set->GetComponent<ExpressionsManager>();
        }
    }

    // 4. The rig waits a moment so the look target has been placed once.
    Invoke(&OpponentScript::DelayedRigSetup, 0.1f);

    // 5. Alive: limbs follow the animation, the root body carries the character.
    for (auto& rb : ragdollRigidbodies)
        if (Rigidbody* b = rb.get()) b->setIsKinematic(true);
    if (Rigidbody* root = characterRigidbody.get()) root->setIsKinematic(false);
}

void OpponentScript::DelayedRigSetup() {
    if (LookRig* rig = headRig.get()) rig->weight = alwaysLook ? 1.f : 0.f;
}

void OpponentScript::FixedUpdate() {
    if (ragdoll_ || !keepUpright) return;
    Rigidbody* root = characterRigidbody.get();
    if (!root || root->isKinematic()) return;
    // Like a body with its x and z rotation frozen: keep the heading, drop
    // the tilt and the tilting spin before each physics step.
    Quat q = root->rotation();
    Vec3 ahead = q * Vec3(0, 0, 1);
    if (std::fabs(ahead.y) > 0.999f) ahead = q * Vec3(0, -ahead.y, 0);  // forward points straight up or down
    ahead.y = 0;
    if (glm::dot(ahead, ahead) < 1e-6f) ahead = Vec3(0, 0, 1);
    Quat upright = Mathf::LookRotation(glm::normalize(ahead), Vec3(0, 1, 0));
    if (Mathf::Angle(q, upright) > 0.05f) transform().setRotation(upright);
    Vec3 spin = root->angularVelocity();
    if (spin.x != 0 || spin.z != 0) root->setAngularVelocity(Vec3(0, spin.y, 0));
}

bool OpponentScript::MarkDead() {
    if (isDead) return false;
    isDead = true;
    // Down for good: the face says so, whoever downed it.
    if (ExpressionsManager* e = expressionsManager.get()) e->ShowDeadExpression();
    GameState::of(engine()).opponentDown.raise(*this);
    return true;
}

void OpponentScript::LateUpdate() {
    Transform* look = GameState::of(engine()).lookTarget.get();
    if (look && head && !isDead && !pauseLook) head->transform().setPosition(look->position());

    if (headRig && lookAtDead) {
        headRig->weight = 1.f;
        pauseLook = true;  // the head keeps looking where the victim fell
        pauseEnds_.push_back(engine().gameTime() + kLookStepSeconds);
        if (!lookRunning_) {
            lookRunning_ = true;
            StartCoroutine(_LookAtDead());
        }
    }
}

// Each step ends in the first frame whose game time reached its end, before
// the animation and the look step of that frame, as a timed wait would.
Routine OpponentScript::_LookAtDead() {
    while (!pauseEnds_.empty() || !lookEnds_.empty()) {
        co_await NextFrame{};
        const double now = engine().gameTime();
        for (; !pauseEnds_.empty() && pauseEnds_.front() <= now; pauseEnds_.pop_front()) {
            pauseLook = false;
            lookEnds_.push_back(now + kLookStepSeconds);
        }
        for (; !lookEnds_.empty() && lookEnds_.front() <= now; lookEnds_.pop_front()) {
            lookAtDead = false;
            if (LookRig* rig = headRig.get()) rig->weight = 0.f;
        }
    }
    lookRunning_ = false;
}

void OpponentScript::OnDisable() {
    pauseEnds_.clear();
    lookEnds_.clear();
    lookRunning_ = false;
}

void OpponentScript::ActivateRagdoll(Vec3 direction, float force) {
    if (!setUpDone_) setUp();
    if (lookWhenDead) lookAtDead = true;
    if (Animator* a = animator.get()) a->setEnabled(false);
    ragdoll_ = true;
    try {
        for (auto& rb : ragdollRigidbodies) {
            Rigidbody* b = rb.get();
            if (!b) continue;
            b->setIsKinematic(false);
            b->AddForce(direction * force, ForceMode::Force);
        }
    } catch (const std::exception&) {
        Log::error("issue");
    }
    if (Rigidbody* root = characterRigidbody.get()) root->setIsKinematic(true);
}

void OpponentScript::BreakRagDoll() {
    try {
        for (CharacterJoint* j : GetComponentsInChildren<CharacterJoint>(true)) Destroy(j);
        for (auto& part : brokenBodyparts)
            if (SceneObject* o = part.get()) o->SetActive(true);
        Invoke(&OpponentScript::MainBodyOffWithDelay, 0.5f);
    } catch (const std::exception&) {
        Log::error("issue");
    }
}

void OpponentScript::MainBodyOffWithDelay() {
    if (MeshRenderer* r = mainMat.get()) r->gameObject().SetActive(false);
}

void OpponentScript::ChangeRagdollLayers(int layer) {
    try {
        for (auto& rb : ragdollRigidbodies)
            if (Rigidbody* b = rb.get()) b->gameObject().setLayer(layer);
        Rigidbody* root = characterRigidbody.get();
        Collider* c = root ? root->GetComponent<Collider>() : nullptr;
        if (!c) {
            Log::error("issue");
            return;
        }
        c->setEnabled(false);
    } catch (const std::exception&) {
        Log::error("issue");
    }
}

void OpponentScript::PlayReactionAnimation(const Asset<AnimationClip>& reaction) {
    Animator* a = animator.get();
    if (!a) return;
    if (animatorOverrideController) animatorOverrideController->set("Reaction", reaction);
    a->speed = animationSpeed;
    a->SetTrigger("PlayReaction");
}

void OpponentScript::Shake(Vec3 direction, float force) { StartCoroutine(_Shake(direction, force)); }

namespace {
// A uniform point inside the unit sphere (rejection sampling: 52 % accepted).
Vec3 insideUnitSphere() {
    for (;;) {
        Vec3 p(Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}
}  // namespace

Routine OpponentScript::_Shake(Vec3 direction, float force) {
    (void)direction;  // the jolts are random; the direction is not used
    // One routine loops instead of starting a new one every 0.2 s: the same
    // jolts without a growing chain of routines.
    for (;;) {
        for (auto& rb : ragdollRigidbodies) {
            Rigidbody* b = rb.get();
            if (!b) continue;
            b->setIsKinematic(false);
            b->AddForce(insideUnitSphere() * force, ForceMode::Impulse);
        }
        Log::info("Shake");
        co_await WaitForSeconds{0.2};
    }
}

Routine OpponentScript::ShakeFor(Vec3 direction, float force, float seconds) {
    Coroutine jolts = StartCoroutine(_Shake(direction, force));
    co_await WaitForSeconds{seconds};
    StopCoroutine(jolts);
}

Vec3 OpponentScript::bodyCentre() const {
    Vec3 sum(0);
    int n = 0;
    for (auto& rb : ragdollRigidbodies) {
        Rigidbody* b = rb.get();
        if (!b || b == characterRigidbody.get()) continue;
        sum += b->transform().position();
        ++n;
    }
    return n ? sum / float(n) : transform().position() + Vec3(0, 1, 0);
}
