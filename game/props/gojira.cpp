/*
 * A collision with a weapon-layer object plays the death state, if there is an animator, and ends
 * the level; other contacts do nothing.
 */
#include "game/props/gojira.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collision.h"
#include "game/props/LevelProps.h"

void gojira::reflect(Reflector<gojira>&) {}

void gojira::OnCollisionEnter(const Collision& c) {
    SceneObject* other = c.gameObject.get();
    if (!other || !LevelProps::OnWeaponLayer(*other)) return;
    if (Animator* a = GetComponent<Animator>()) a->Play("Death");
    LevelProps::EndCurrentLevel(*this);
}
