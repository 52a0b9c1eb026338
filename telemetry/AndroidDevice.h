/*
 * Pairs an Android version with its hardware thresholds; a rule filled without an os stays at Any,
 * so set it to confine the thresholds.
 */
#pragma once
#include "engine/core/Reflection.h"
#include "telemetry/DeviceEnums.h"
#include "telemetry/DeviceHardwareSettings.h"

// Hardware rule for one Android version (Any: every version).
struct AndroidDevice {
    AndroidOS os = AndroidOS::Any;
    DeviceHardwareSettings deviceHardware;

    static void reflect(engine::Reflector<AndroidDevice>& r) {
        r.field("os", &AndroidDevice::os).field("deviceHardware", &AndroidDevice::deviceHardware);
    }
    bool operator==(const AndroidDevice&) const = default;
};
