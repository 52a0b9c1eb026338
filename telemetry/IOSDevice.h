#pragma once
#include "engine/core/Reflection.h"
#include "telemetry/DeviceEnums.h"
#include "telemetry/DeviceHardwareSettings.h"

// Hardware rule for one iOS version (carried, not classified).
struct IOSDevice {
    IOSOS os = IOSOS::Any;
    DeviceHardwareSettings deviceHardware;

    static void reflect(engine::Reflector<IOSDevice>& r) {
        r.field("os", &IOSDevice::os).field("deviceHardware", &IOSDevice::deviceHardware);
    }
    bool operator==(const IOSDevice&) const = default;
};
