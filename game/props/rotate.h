#pragma once
#include "engine/Prelude.h"

// Turns its object about the vertical by a fixed 0.1 degree per frame
// (6 degrees a second at 60 frames a second).
class rotate : public Component {
public:
    static void reflect(Reflector<rotate>& r);
    void Update() override;

    float y = 0;  // internal: current angle, degrees
};
