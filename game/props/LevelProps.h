#pragma once
// Rules the level props share: which physics layers mean what, and how a
// prop ends the level in play.
#include "engine/Prelude.h"

class OpponentScript;

class LevelProps {
public:
    // The player's weapon (arm, glove, beam, shots): the only layer that
    // sets off burning targets, monsters, biplane fire and drop gates.
    static constexpr int kWeaponLayer = 6;
    // Opponents the arm has thrown: they ignore the weapon layer.
    static constexpr int kThrownLayer = 7;
    // Props and moving scenery with bodies. Grab arms aim past this layer,
    // so a grab seizes an opponent behind a platform or a crate, never the
    // scenery itself; punch arms still aim at it.
    static constexpr int kSceneryLayer = 8;

    static bool OnWeaponLayer(const SceneObject& o) { return o.layer() == kWeaponLayer; }
    // Ends the current level at once, whatever its enemy count.
    static void EndCurrentLevel(const Component& from);
    // Kill accounting of a prop: knocks the opponent down (ragdoll pushed
    // by direction * force) and counts it once, also when it is marked
    // dontAddKillCount (prop kills always count).
    static void KillOpponent(OpponentScript& o, const Vec3& direction, float force);
};
