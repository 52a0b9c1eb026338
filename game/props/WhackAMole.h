#pragma once
#include <vector>

#include "engine/Prelude.h"

namespace engine {
class Animator;
}

// Pop-ups in random order: every [minInterval, maxInterval] seconds one
// of `gameObjects`, drawn at random (the same one may come twice), plays
// its animator's "whackamole" state once and is then reset.
class WhackAMole : public Component {
public:
    static void reflect(Reflector<WhackAMole>& r);
    void Start() override;
    Routine PopUps();

    std::vector<Ref<SceneObject>> gameObjects;
    float minInterval = 1;  // seconds
    float maxInterval = 1;
    std::vector<Ref<Animator>> animators;  // internal, one per object
};
