/*
 * Mirrors the target's local scale, leaving parents' scales out; without a target the last scale
 * stays.
 */
#include "game/props/FollowScale.h"

void FollowScale::reflect(Reflector<FollowScale>& r) { r.field("target", &FollowScale::target); }

void FollowScale::FixedUpdate() {
    if (SceneObject* t = target.get()) transform().setLocalScale(t->transform().localScale());
}
