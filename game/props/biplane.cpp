/*
 * Reacts to whatever enters the trigger: only a weapon-layer object lights the fire, but the
 * plane's animator starts and the level ends in either case.
 */
#include "game/props/biplane.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "game/props/LevelProps.h"

void biplane::reflect(Reflector<biplane>& r) { r.field("fire", &biplane::fire).field("plane", &biplane::plane); }

void biplane::OnTriggerEnter(Collider& other) {
    if (LevelProps::OnWeaponLayer(other.gameObject()) && fire) fire->SetActive(true);
    if (plane)
        if (Animator* a = plane->GetComponent<Animator>()) a->setEnabled(true);
    LevelProps::EndCurrentLevel(*this);
}
