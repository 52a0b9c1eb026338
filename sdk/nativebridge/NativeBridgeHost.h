#pragma once
// Per-engine holder of the native bridge: the desktop stand-in built from the
// "nativebridge" settings section unless a test installs another first.
#include "sdk/nativebridge/NativeBridge.h"
#include "sdk/ServiceHost.h"

class NativeBridgeHost : public ServiceHost<NativeBridge> {
public:
    using ServiceHost::ServiceHost;
    NativeBridge& bridge() { return service(); }

protected:
    std::unique_ptr<NativeBridge> makeSandbox(engine::Engine& e) override;
};
