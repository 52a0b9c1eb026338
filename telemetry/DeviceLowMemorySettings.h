#pragma once
#include "engine/core/Reflection.h"

// What one triggered hardware check makes of the phone.
struct DeviceLowMemorySettings {
    bool lowEndDevice = false;  // the phone counts as low-end
    bool limitAds = false;      // the phone's ads are limited

    static void reflect(engine::Reflector<DeviceLowMemorySettings>& r) {
        r.field("lowEndDevice", &DeviceLowMemorySettings::lowEndDevice).field("limitAds", &DeviceLowMemorySettings::limitAds);
    }
    bool operator==(const DeviceLowMemorySettings&) const = default;
};
