/*
 * Copies the target's world pose each physics step; without a target the object stays where it is.
 */
#include "game/combat/PunchFollowScript.h"

void PunchFollowScript::reflect(Reflector<PunchFollowScript>& r) {
    r.field("target", &PunchFollowScript::target);
}

void PunchFollowScript::FixedUpdate() {
    if (!target) return;
    Transform& t = target->transform();
    transform().setPositionAndRotation(t.position(), t.rotation());
}
