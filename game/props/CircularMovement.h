#pragma once
#include "engine/Prelude.h"

// Flies its object round a horizontal circle whose centre lies `radius`
// to its left (-x) at set-up, facing along the way; its height stays
// whatever it is.
class CircularMovement : public Component {
public:
    static void reflect(Reflector<CircularMovement>& r);
    void Start() override;
    void Update() override;

    float radius = 5;   // metres
    float speed = 1;    // radians per second
    float angle = 0;    // internal, radians in [0, 2 pi)
    Vec3 center{0};     // internal
};
