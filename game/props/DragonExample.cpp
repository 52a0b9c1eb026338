/*
 * Turns key presses and releases into animator booleans. Start hashes the parameter names once,
 * and Update scans the key table in order and acts on the first event it meets.
 */
#include "game/props/DragonExample.h"

#include "engine/animation/Animator.h"
#include "engine/input/Input.h"

const std::array<DragonExample::KeyAction, 12> DragonExample::kKeys = {{
    {KeyCode::W, 3}, {KeyCode::Q, 1}, {KeyCode::E, 2}, {KeyCode::R, 4}, {KeyCode::T, 5}, {KeyCode::Y, 6},
    {KeyCode::U, 7}, {KeyCode::I, 8}, {KeyCode::O, 9}, {KeyCode::A, 10}, {KeyCode::P, 11}, {KeyCode::D, 12},
}};

void DragonExample::reflect(Reflector<DragonExample>&) {}

void DragonExample::Start() {
    anim = GetComponent<Animator>();
    for (size_t i = 0; i < kParameters.size(); ++i) ids[i] = Animator::StringToHash(kParameters[i]);
}

// Uses the animator unchecked, so callers must have tested it. Index 0 stands for the idle state.
void DragonExample::only(int parameter) {
    Animator* a = anim.get();
    for (size_t i = 0; i < ids.size(); ++i) a->SetBool(ids[i], int(i) == parameter);
}

void DragonExample::Update() {
    Animator* a = anim.get();
    if (!a) return;
    for (const KeyAction& k : kKeys) {
        if (Input::GetKeyDown(k.key)) {
            if (a->GetCurrentAnimatorStateInfo(0).IsName("IdleSimple")) only(k.parameter);
            // Returns even when the press was ignored because another action is playing, so no
            // later key is looked at in this frame.
            return;
        }
        if (Input::GetKeyUp(k.key)) {
            if (a->GetCurrentAnimatorStateInfo(0).IsName(kParameters[size_t(k.parameter)])) only(0);
            return;
        }
    }
}
