/*
 * Hands a mode number to the animator, searching the hierarchy again on each call until one is
 * found.
 */
#include "game/props/DemoAnimationSelector.h"

#include "engine/animation/Animator.h"

void DemoAnimationSelector::reflect(Reflector<DemoAnimationSelector>& r) {
    r.method("SwitchAnimation", &DemoAnimationSelector::SwitchAnimation);
}

void DemoAnimationSelector::SwitchAnimation(int index) {
    if (!m_Animator) m_Animator = GetComponentInChildren<Animator>();
    if (Animator* a = m_Animator.get()) a->SetInteger("Mode", index);
}
