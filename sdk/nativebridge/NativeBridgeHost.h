#pragma once
// Per-engine holder of the native bridge: the desktop stand-in built from the
// "nativebridge" settings section unless a test installs another first.
#include <memory>

#include "sdk/nativebridge/NativeBridge.h"

namespace engine {
class Engine;
}

class NativeBridgeHost {
public:
    explicit NativeBridgeHost(engine::Engine& e);
    ~NativeBridgeHost();

    NativeBridge& bridge();
    NativeBridge& install(std::unique_ptr<NativeBridge> b);
    template <class B>
    B& install() {
        return static_cast<B&>(install(std::make_unique<B>()));
    }

private:
    engine::Engine& engine_;
    std::unique_ptr<NativeBridge> bridge_;
};
