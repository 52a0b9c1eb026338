/*
 * Switches a colliding rigidbody to kinematic; a contact that carries no rigidbody is ignored.
 */
#include "game/props/TrapScript.h"

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

void TrapScript::reflect(Reflector<TrapScript>&) {}

void TrapScript::OnCollisionEnter(const Collision& c) {
    if (Rigidbody* b = c.rigidbody.get()) b->setIsKinematic(true);
}
