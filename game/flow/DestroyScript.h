#pragma once
#include "engine/Prelude.h"

// Lets content (an animation event, a button) remove its own object.
class DestroyScript : public Component {
public:
    static void reflect(Reflector<DestroyScript>& r);
    void DestroyMe();
};
