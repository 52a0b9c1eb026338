#pragma once
// Debug-menu switch for the network: flips the forced-offline state, asks
// the watchdog to check at once, and shows the state on its own label.
#include "engine/Prelude.h"

namespace engine {
class Text;
}

class NetworkDebugToggle : public Component {
public:
    static void reflect(Reflector<NetworkDebugToggle>& r);

    Ref<Text> label;

    void OnEnable() override;
    void Toggle();

private:
    void refresh();
};
