#pragma once
#include <vector>

#include "engine/core/Reflection.h"
#include "telemetry/AdsControl.h"
#include "telemetry/AndroidDevice.h"
#include "telemetry/DeviceEnums.h"
#include "telemetry/IOSDevice.h"

// The device-tier rules (model form): hardware rules per OS version and the
// four ad-switch sets chosen by the phone's classification.
struct DeviceSettings {
    DeviceType platform = DeviceType::Android;
    std::vector<AndroidDevice> androidSettings;
    std::vector<IOSDevice> iosSettings;
    AdsControl allDevicesSettings;    // every phone not both low-end and ad-limited
    AdsControl lowEndDeviceSettings;  // low-end phones
    AdsControl limitadsettings;       // ad-limited phones; also the second app-open switch
    AdsControl lowMemorySettings;     // the low-memory case

    static void reflect(engine::Reflector<DeviceSettings>& r) {
        r.field("platform", &DeviceSettings::platform)
            .field("androidSettings", &DeviceSettings::androidSettings)
            .field("iosSettings", &DeviceSettings::iosSettings)
            .field("allDevicesSettings", &DeviceSettings::allDevicesSettings)
            .field("lowEndDeviceSettings", &DeviceSettings::lowEndDeviceSettings)
            .field("limitadsettings", &DeviceSettings::limitadsettings)
            .field("lowMemorySettings", &DeviceSettings::lowMemorySettings);
    }
    bool operator==(const DeviceSettings&) const = default;
};
