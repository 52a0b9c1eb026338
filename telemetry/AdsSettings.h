#pragma once
// The built-in device-tier rules, as an editor template: the rules model and
// the list of low-end device models. DeviceSettingsManager works on a copy.
#include <string>

#include "engine/Prelude.h"
#include "telemetry/DeviceSettings.h"
#include "telemetry/LowEndDevicesRoot.h"

class AdsSettings : public Component {
public:
    static void reflect(Reflector<AdsSettings>& r);

    DeviceSettings deviceSettings;
    LowEndDevicesRoot lowEndDevices;

    // Tool operation: the readable JSON form of `settings` (the form the
    // remote configuration carries), logged and returned.
    std::string SaveJson(const DeviceSettings& settings);
};
