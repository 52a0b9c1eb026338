/*
 * Holds one complete rule set as plain text and records, the step between JSON text and the typed
 * rules: the codec fills it, and the settings manager turns its names back into enumeration
 * values.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "telemetry/AdsControl.h"
#include "telemetry/DeviceJson.h"

// The readable JSON form of DeviceSettings: platform and OS as value names.
struct DeviceSettingsJson {
    // Empty until a reader or converter fills it; the text has to be an exact value name to parse
    // back into the enumeration.
    std::string platform;
    std::vector<DeviceJson> androidSettings;
    std::vector<DeviceJson> iosSettings;
    AdsControl allDevicesSettings;
    AdsControl lowEndDeviceSettings;
    AdsControl limitadsettings;
    AdsControl lowMemorySettings;

    static void reflect(engine::Reflector<DeviceSettingsJson>& r) {
        r.field("platform", &DeviceSettingsJson::platform)
            .field("androidSettings", &DeviceSettingsJson::androidSettings)
            .field("iosSettings", &DeviceSettingsJson::iosSettings)
            .field("allDevicesSettings", &DeviceSettingsJson::allDevicesSettings)
            .field("lowEndDeviceSettings", &DeviceSettingsJson::lowEndDeviceSettings)
            .field("limitadsettings", &DeviceSettingsJson::limitadsettings)
            .field("lowMemorySettings", &DeviceSettingsJson::lowMemorySettings);
    }
    // Memberwise, so the order of the rules in both lists counts as well.
    bool operator==(const DeviceSettingsJson&) const = default;
};
