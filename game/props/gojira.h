#pragma once
#include "engine/Prelude.h"

// A monster target: a touch of the weapon plays its animator's "Death"
// state and ends the level.
class gojira : public Component {
public:
    static void reflect(Reflector<gojira>& r);
    void OnCollisionEnter(const Collision& c) override;
};
