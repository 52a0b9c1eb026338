/*
 * Turns a rules model into readable JSON text: the codec converts it with the all-devices set
 * included, and dump() writes it compactly on one line.
 */
#include "telemetry/AdsSettings.h"

#include "telemetry/DeviceSettingsCodec.h"

void AdsSettings::reflect(Reflector<AdsSettings>& r) {
    r.field("deviceSettings", &AdsSettings::deviceSettings).field("lowEndDevices", &AdsSettings::lowEndDevices);
}

std::string AdsSettings::SaveJson(const DeviceSettings& settings) {
    std::string json = DeviceSettingsCodec::readableJson(DeviceSettingsCodec::toReadable(settings, true)).dump();
    Log::info("Json String: " + json + "\n ============= Json Ends here ==============");
    return json;
}
