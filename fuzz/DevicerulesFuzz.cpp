// Device-tier rules in either JSON form; what reads must write and read back
// the same (the remote value is stored and read again on the next launch).
#include "fuzz/FuzzSupport.h"
#include "telemetry/DeviceSettingsCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text = fuzz::text(data, size), error;
    DeviceSettingsJson rules;
    auto read = DeviceSettingsCodec::read(text, rules, error);
    if (read == DeviceSettingsCodec::Read::Error && error.empty()) fuzz::fail("refused rules without an error");
    if (read == DeviceSettingsCodec::Read::Ok) {
        std::string written = DeviceSettingsCodec::readableJson(rules).dump();
        DeviceSettingsJson again;
        if (DeviceSettingsCodec::read(written, again, error) != DeviceSettingsCodec::Read::Ok)
            fuzz::fail("written rules do not read back: " + error + " in " + written);
        if (!(again == rules)) fuzz::fail("rules changed on the way back: " + written);
    }
    LowEndDevices low;
    if (DeviceSettingsCodec::readLowEnd(text, low, error) == DeviceSettingsCodec::Read::Error && error.empty())
        fuzz::fail("a refused device list without an error");
    return 0;
}
