#include "sdk/nativebridge/NativeBridgeHost.h"

#include "engine/core/Engine.h"
#include "sdk/nativebridge/DesktopNativeBridge.h"

NativeBridgeHost::NativeBridgeHost(engine::Engine& e) : engine_(e) {}
NativeBridgeHost::~NativeBridgeHost() = default;

NativeBridge& NativeBridgeHost::bridge() {
    if (!bridge_) bridge_ = std::make_unique<DesktopNativeBridge>(DesktopNativeBridge::readPackages(engine_.settings("nativebridge")));
    return *bridge_;
}

NativeBridge& NativeBridgeHost::install(std::unique_ptr<NativeBridge> b) {
    bridge_ = std::move(b);
    return *bridge_;
}
