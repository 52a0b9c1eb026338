#pragma once
#include <array>

#include "engine/Prelude.h"
#include "engine/input/KeyCode.h"

namespace engine {
class Animator;
}

// Keyboard puppet of the dragon model: from "IdleSimple", holding a key
// plays its action (W walk, Q aggressive idle, E restless idle, R battle
// stance, T bite, Y fire breath, U fly, I fly attack, O hover, A land,
// P take off, D die); letting go returns to "IdleSimple". Only the first
// key event of a frame counts.
class DragonExample : public Component {
public:
    static void reflect(Reflector<DragonExample>& r);
    void Start() override;
    void Update() override;

    // The animator's boolean parameters (and, but for "IdleSimple", the
    // states they lead to), in the order of their ids.
    static constexpr std::array<const char*, 13> kParameters = {
        "IdleSimple", "IdleAgressive", "IdleRestless", "Walk", "BattleStance", "Bite", "Drakaris",
        "FlyingFWD", "FlyingAttack", "Hover", "Lands", "TakeOff", "Die"};
    // Keys in the order they are looked at, with their parameter index.
    struct KeyAction {
        KeyCode key;
        int parameter;
    };
    static const std::array<KeyAction, 12> kKeys;

    Ref<Animator> anim;              // internal
    std::array<int, 13> ids{};       // internal: parameter hashes, by kParameters

private:
    void only(int parameter);        // that bool true, the other twelve false
};
