#pragma once
#include "engine/Prelude.h"

// A freezing trap: every body that touches it turns kinematic and stays
// where it is (limbs, shots and props alike).
class TrapScript : public Component {
public:
    static void reflect(Reflector<TrapScript>& r);
    void OnCollisionEnter(const Collision& c) override;
};
