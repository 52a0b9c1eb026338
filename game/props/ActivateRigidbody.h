#pragma once
#include "engine/Prelude.h"

namespace engine {
class Rigidbody;
}

// Holds its body kinematic from set-up until `delay` seconds of game time
// have passed, then lets it fall or move.
class ActivateRigidbody : public Component {
public:
    static void reflect(Reflector<ActivateRigidbody>& r);
    void Start() override;
    void EnableRigidbody();

    Ref<Rigidbody> rb;  // internal
    float delay = 0;    // seconds
};
