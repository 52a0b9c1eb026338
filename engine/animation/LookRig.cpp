/*
 * Swings one bone toward a target on top of whatever pose it already has. Apply remembers the
 * bone's local rotation before and after its own write, and Restore uses that pair to undo the
 * turn before the next pose. Enabling registers the rig with the AnimationSystem; disabling undoes
 * the turn and unregisters.
 */
#include "engine/animation/LookRig.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

void LookRig::reflect(Reflector<LookRig>& r) {
    r.field("constrainedObject", &LookRig::constrainedObject)
        .field("target", &LookRig::target)
        .field("weight", &LookRig::weight)
        .field("aimAxis", &LookRig::aimAxis)
        .field("maxAngle", &LookRig::maxAngle)
        .field("animator", &LookRig::animator)
        .method("setWeight", &LookRig::setWeight);
}

void LookRig::Apply() {
    // Cleared first, so that after any early return below Restore has nothing to undo.
    hasApplied_ = false;
    float w = Mathf::Clamp01(weight);
    SceneObject* tgt = target.get();
    if (w <= 0 || !tgt) return;
    // Like a rig built on an animator: a disabled animator (a ragdoll) stops it.
    if (Animator* a = animator.get(); a && !a->isActiveAndEnabled()) return;
    Transform* bone = constrainedObject ? &constrainedObject->transform() : &transform();
    Quat r = bone->rotation();
    Vec3 axis = glm::length(aimAxis) > 1e-6f ? glm::normalize(aimAxis) : Vec3(0, 0, 1);
    Vec3 from = glm::normalize(r * axis);
    Vec3 to = tgt->transform().position() - bone->position();
    if (glm::length(to) < 1e-5f) return;
    to = glm::normalize(to);
    Quat delta = glm::rotation(from, to);
    float angle = Mathf::Angle(Quat(1, 0, 0, 0), delta);
    // Cuts the turn to maxAngle along the same arc: with 80 allowed and 120 needed, it goes
    // 80/120, two thirds of the way.
    if (angle > maxAngle && angle > 0) delta = glm::slerp(Quat(1, 0, 0, 0), delta, std::max(0.f, maxAngle) / angle);
    Quat result = glm::slerp(r, glm::normalize(delta * r), w);
    base_ = bone->localRotation();
    bone->setRotation(result);
    // Read back rather than computed, because Restore compares it exactly with the bone's local
    // rotation.
    written_ = bone->localRotation();
    applied_ = bone;
    hasApplied_ = true;
}

void LookRig::Restore() {
    if (!hasApplied_) return;
    hasApplied_ = false;
    Transform* bone = applied_.get();
    // Only when nobody (an animator, physics, game code) has set it since.
    if (bone && bone->localRotation() == written_) bone->setLocalRotation(base_);
}

void LookRig::OnEnable() {
    if (!animator) animator = GetComponentInParent<Animator>();
    engine().service<AnimationSystem>().add(this);
}

void LookRig::OnDisable() {
    Restore();
    if (auto* s = engine().findService<AnimationSystem>()) s->remove(this);
}

}  // namespace engine
