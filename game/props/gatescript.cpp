/*
 * Trigger entry and a hit share one path, Fire, which runs the base Weapons behaviour first, then
 * enables the gate's animator and, if colliders is set, disables the box colliders on the same
 * object.
 */
#include "game/props/gatescript.h"

#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"

void gatescript::reflect(Reflector<gatescript>& r) { r.base<Weapons>().field("colliders", &gatescript::colliders); }

void gatescript::OnTriggerEnter(Collider&) { Fire(); }

void gatescript::Fire() {
    Weapons::Fire();
    if (Animator* a = GetComponent<Animator>()) a->setEnabled(true);
    if (!colliders) return;
    for (BoxCollider* b : gameObject().GetComponents<BoxCollider>()) b->setEnabled(false);
}
