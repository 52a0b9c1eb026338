#pragma once
#include <vector>

#include "engine/Prelude.h"

// The blast of an explosion object: when it is switched on, every opponent
// of the level within `radius` is blown over (and apart, with
// `breakApart`) and counted as a kill, loose bodies are thrown outward,
// loose bombs in reach go off in turn,
// and `hide` (the bomb's shell) disappears. The bodies it downs shudder
// for `shockSeconds` after (the opponent's jolts, stopped in time).
class ExplosionBlast : public Component {
public:
    static void reflect(Reflector<ExplosionBlast>& r);
    void OnEnable() override;

    float radius = 3;       // metres
    float force = 3000;     // newtons on every limb for one physics step (an arm punch is about 2200)
    bool breakApart = true;
    float shockSeconds = 0;  // how long the downed bodies shudder (0: not at all)
    float shockForce = 2;    // impulse of each jolt on every limb, newton-seconds
    std::vector<Ref<SceneObject>> hide;
};
