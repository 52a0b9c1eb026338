#pragma once
#include "engine/Prelude.h"

namespace engine {
class Animator;
}

// Switches an animated model between its modes: sets the integer
// parameter "Mode" of the first animator in its hierarchy. Meant for UI
// buttons (onClick with the mode as argument).
class DemoAnimationSelector : public Component {
public:
    static void reflect(Reflector<DemoAnimationSelector>& r);
    void SwitchAnimation(int index);

    Ref<Animator> m_Animator;  // internal: found on first use
};
