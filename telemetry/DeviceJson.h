#pragma once
#include <string>

#include "engine/core/Reflection.h"
#include "telemetry/DeviceHardwareSettings.h"

// One rule in the readable JSON form: the OS by value name, and the battery
// threshold outside the hardware record (the outer one is applied).
struct DeviceJson {
    std::string os;
    DeviceHardwareSettings deviceHardware;
    int threshold_BatteryLevel = 20;  // percent

    static void reflect(engine::Reflector<DeviceJson>& r) {
        r.field("os", &DeviceJson::os)
            .field("deviceHardware", &DeviceJson::deviceHardware)
            .field("threshold_BatteryLevel", &DeviceJson::threshold_BatteryLevel);
    }
    bool operator==(const DeviceJson&) const = default;
};
