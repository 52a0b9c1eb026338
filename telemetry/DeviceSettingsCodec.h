#pragma once
// The JSON forms of the device-tier rules.
//  - model form: DeviceSettings as written directly, "platform" and "os" as
//    enumeration numbers, the battery threshold only inside "deviceHardware";
//  - readable form: DeviceSettingsJson, "platform" and "os" as value names,
//    each rule with an outer "threshold_BatteryLevel" (the one applied).
// Keys come in declaration order, compact, as the platform's JSON utility
// writes plain records. Reading accepts both forms.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "telemetry/DeviceSettings.h"
#include "telemetry/DeviceSettingsJson.h"
#include "telemetry/LowEndDevices.h"

class DeviceSettingsCodec {
public:
    static nlohmann::ordered_json modelJson(const DeviceSettings& s);
    static nlohmann::ordered_json readableJson(const DeviceSettingsJson& s);
    static nlohmann::ordered_json adsControlJson(const AdsControl& c);
    static nlohmann::ordered_json lowEndJson(const std::vector<std::string>& devices);

    // The readable record of a model; `withAllDevices` false leaves
    // allDevicesSettings at its defaults.
    static DeviceSettingsJson toReadable(const DeviceSettings& s, bool withAllDevices = true);

    enum class Read { Ok, NoObject, Error };
    // Reads either form. "platform" and each "os" are resolved against their
    // enumeration by exact value name or by number (a JSON number or digits
    // in text) and stored as value names. Missing keys keep their defaults;
    // a missing switch set keeps the one `out` held, and its key is added to
    // `missingSets` when given. On Error, `error` names the key and the fault.
    static Read read(const std::string& text, DeviceSettingsJson& out, std::string& error,
                     std::vector<std::string>* missingSets = nullptr);
    static Read readLowEnd(const std::string& text, LowEndDevices& out, std::string& error);
};
