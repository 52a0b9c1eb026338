/*
 * Builds the default bridge, reading the package list once, at the time the bridge is made.
 */
#include "sdk/nativebridge/NativeBridgeHost.h"

#include "engine/core/Engine.h"
#include "sdk/nativebridge/DesktopNativeBridge.h"

std::unique_ptr<NativeBridge> NativeBridgeHost::makeSandbox(engine::Engine& e) {
    return std::make_unique<DesktopNativeBridge>(DesktopNativeBridge::readPackages(e.settings("nativebridge")));
}
