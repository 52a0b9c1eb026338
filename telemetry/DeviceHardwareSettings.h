#pragma once
#include "engine/core/Reflection.h"
#include "telemetry/DeviceLowMemorySettings.h"

// Hardware thresholds of one rule; a phone at or below a threshold triggers
// that threshold's classification.
struct DeviceHardwareSettings {
    int threshold_SystemMemory = 2048;  // MB
    DeviceLowMemorySettings onLowMemorySettings;
    int threshold_GraphicsMemory = 512;  // MB
    DeviceLowMemorySettings onlowGraphicsMemorySettings;
    int threshold_BatteryLevel = 0;  // percent: 20 means a battery at 0.2 or less
    DeviceLowMemorySettings onLowBatterySettings;

    static void reflect(engine::Reflector<DeviceHardwareSettings>& r) {
        r.field("threshold_SystemMemory", &DeviceHardwareSettings::threshold_SystemMemory)
            .field("onLowMemorySettings", &DeviceHardwareSettings::onLowMemorySettings)
            .field("threshold_GraphicsMemory", &DeviceHardwareSettings::threshold_GraphicsMemory)
            .field("onlowGraphicsMemorySettings", &DeviceHardwareSettings::onlowGraphicsMemorySettings)
            .field("threshold_BatteryLevel", &DeviceHardwareSettings::threshold_BatteryLevel)
            .field("onLowBatterySettings", &DeviceHardwareSettings::onLowBatterySettings);
    }
    bool operator==(const DeviceHardwareSettings&) const = default;
};
