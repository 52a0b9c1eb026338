/*
 * Converts the device-tier rules between the model, a readable struct and JSON, and checks JSON as
 * it reads it back. For writing, toReadable turns enumerations into names and readableJson lays
 * out the members, while modelJson writes the model directly with numbers. For reading, the
 * helpers throw BadJson with the key path in its text, and read() catches it and hands that text
 * to the caller. Both read() and readLowEnd() build a fresh result and move it to `out` only on
 * success, so a refused document leaves the caller's values as they were.
 */
#include "telemetry/DeviceSettingsCodec.h"

#include "engine/core/JsonDocument.h"
#include "engine/core/RecordCodec.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>

using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

namespace {

ojson hardwareJson(const DeviceHardwareSettings& h) { return engine::RecordCodec::write(h); }

// Thrown inside the reader with the key path; caught in read().
struct BadJson : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string at(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// Null means the key is absent. A key that is present with a JSON null still gives a pointer, so
// readInt refuses it instead of keeping the default.
const json* member(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

void expectObject(const json& j, const std::string& path) {
    if (!j.is_object()) throw BadJson(path + ": expected an object, got " + j.dump());
}

// An absent key leaves `v` as the caller set it, which is how defaults survive. A number written
// with a fraction, even 20.0, is refused.
void readInt(const json& obj, const char* key, int& v, const std::string& path) {
    const json* j = member(obj, key);
    if (!j) return;
    if (!j->is_number_integer()) throw BadJson(at(path, key) + ": expected an integer, got " + j->dump());
    long long x = j->get<long long>();
    // Compared in 64 bits before narrowing: 3000000000 is reported as out of range instead of
    // wrapping to a negative int.
    if (x < INT32_MIN || x > INT32_MAX) throw BadJson(at(path, key) + ": " + j->dump() + " is out of range");
    v = int(x);
}

// An enumeration value by exact name or number; the result is the value name.
template <class E>
std::string readEnum(const json& j, const std::string& path, const char* enumName) {
    std::optional<E> v;
    // Only declared values match; for any other number `v` stays empty and the throw below names
    // the text.
    auto byNumber = [&](long long n) {
        for (auto& e : engine::EnumTraits<E>::entries())
            if (static_cast<long long>(e.value) == n) v = e.value;
    };
    if (j.is_number_integer()) {
        byNumber(j.get<long long>());
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        v = engine::enumParse<E>(s);
        // A string that is no value name may still hold a number: "5" is looked up as 5. The whole
        // text must be digits with an optional minus, so "5x" and " 5" are refused.
        if (!v && !s.empty()) {
            long long n = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc() && end == s.data() + s.size()) byNumber(n);
        }
    }
    if (!v) throw BadJson(path + ": " + j.dump() + " names no " + enumName + " value");
    // Numbers become names here, so the readable struct holds names whichever form the document
    // used.
    return engine::enumName(*v);
}

// A reflected record (hardware thresholds, ad switches) through the record
// codec: members, types and ranges from its declaration.
// Members the record does not declare are skipped, as the platform's JSON
// utility does: rules written by a newer build still read.
template <class R>
R readRecord(const json& j, const std::string& path) {
    // Starts from the record's declared defaults, not from the values the caller had before.
    R r;
    std::vector<std::string> problems;
    engine::LoadContext ctx = engine::RecordCodec::collecting("", problems);
    ctx.skipUnknown = true;
    engine::RecordCodec::read(engine::typeOf<R>(), &r, j, ctx);
    // Only the first problem is reported. One that starts with ":" concerns the record itself and
    // follows the path directly; otherwise a dot joins them, so "AdDelay: ..." under
    // "lowMemorySettings" reads "lowMemorySettings.AdDelay: ...".
    if (!problems.empty()) throw BadJson(path + (problems.front().starts_with(":") ? "" : ".") + problems.front());
    return r;
}

// An absent key gives an empty list. One bad rule throws and so refuses the whole document, not
// just that rule.
template <class E>
std::vector<DeviceJson> readRules(const json& obj, const char* key, const char* enumName) {
    std::vector<DeviceJson> out;
    const json* arr = member(obj, key);
    if (!arr) return out;
    if (!arr->is_array()) throw BadJson(std::string(key) + ": expected an array, got " + arr->dump());
    for (size_t i = 0; i < arr->size(); ++i) {
        const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
        const json& e = (*arr)[i];
        expectObject(e, path);
        DeviceJson d;
        if (const json* hw = member(e, "deviceHardware"))
            d.deviceHardware = readRecord<DeviceHardwareSettings>(*hw, path + ".deviceHardware");
        // Read from the rule itself, not from its hardware record: a rule with 15 only inside
        // "deviceHardware" keeps the outer default of 20.
        readInt(e, "threshold_BatteryLevel", d.threshold_BatteryLevel, path);
        // A rule without "os" is refused like one with an empty name: a
        // misspelt key must not widen a version rule to every phone.
        const json* os = member(e, "os");
        if (!os) throw BadJson(path + ".os: missing (an " + std::string(enumName) + " value name or number)");
        d.os = readEnum<E>(*os, path + ".os", enumName);
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace

ojson DeviceSettingsCodec::adsControlJson(const AdsControl& c) { return engine::RecordCodec::write(c); }

// Enumerations are written as numbers, and the battery threshold appears only inside the hardware
// record. The ordered JSON type keeps the members in the order they are assigned.
ojson DeviceSettingsCodec::modelJson(const DeviceSettings& s) {
    ojson j;
    j["platform"] = static_cast<int>(s.platform);
    j["androidSettings"] = ojson::array();
    for (auto& d : s.androidSettings) {
        ojson e;
        e["os"] = static_cast<int>(d.os);
        e["deviceHardware"] = hardwareJson(d.deviceHardware);
        j["androidSettings"].push_back(std::move(e));
    }
    j["iosSettings"] = ojson::array();
    for (auto& d : s.iosSettings) {
        ojson e;
        e["os"] = static_cast<int>(d.os);
        e["deviceHardware"] = hardwareJson(d.deviceHardware);
        j["iosSettings"].push_back(std::move(e));
    }
    j["allDevicesSettings"] = adsControlJson(s.allDevicesSettings);
    j["lowEndDeviceSettings"] = adsControlJson(s.lowEndDeviceSettings);
    j["limitadsettings"] = adsControlJson(s.limitadsettings);
    j["lowMemorySettings"] = adsControlJson(s.lowMemorySettings);
    return j;
}

ojson DeviceSettingsCodec::readableJson(const DeviceSettingsJson& s) {
    ojson j;
    j["platform"] = s.platform;
    auto rules = [](const std::vector<DeviceJson>& v) {
        ojson a = ojson::array();
        for (auto& d : v) {
            ojson e;
            e["os"] = d.os;
            e["deviceHardware"] = hardwareJson(d.deviceHardware);
            e["threshold_BatteryLevel"] = d.threshold_BatteryLevel;
            a.push_back(std::move(e));
        }
        return a;
    };
    j["androidSettings"] = rules(s.androidSettings);
    j["iosSettings"] = rules(s.iosSettings);
    j["allDevicesSettings"] = adsControlJson(s.allDevicesSettings);
    j["lowEndDeviceSettings"] = adsControlJson(s.lowEndDeviceSettings);
    j["limitadsettings"] = adsControlJson(s.limitadsettings);
    j["lowMemorySettings"] = adsControlJson(s.lowMemorySettings);
    return j;
}

ojson DeviceSettingsCodec::lowEndJson(const std::vector<std::string>& devices) {
    ojson j;
    j["Devices"] = devices;
    return j;
}

// The battery threshold is copied out of the hardware record and also left in it, so a model rule
// with 15 shows 15 in both places.
DeviceSettingsJson DeviceSettingsCodec::toReadable(const DeviceSettings& s, bool withAllDevices) {
    DeviceSettingsJson out;
    out.platform = engine::enumName(s.platform);
    for (auto& d : s.androidSettings) out.androidSettings.push_back({engine::enumName(d.os), d.deviceHardware, d.deviceHardware.threshold_BatteryLevel});
    for (auto& d : s.iosSettings) out.iosSettings.push_back({engine::enumName(d.os), d.deviceHardware, d.deviceHardware.threshold_BatteryLevel});
    // Without the flag the set keeps the struct's own defaults; readableJson still writes the
    // member.
    if (withAllDevices) out.allDevicesSettings = s.allDevicesSettings;
    out.lowEndDeviceSettings = s.lowEndDeviceSettings;
    out.limitadsettings = s.limitadsettings;
    out.lowMemorySettings = s.lowMemorySettings;
    return out;
}

DeviceSettingsCodec::Read DeviceSettingsCodec::read(const std::string& text, DeviceSettingsJson& out, std::string& error,
                                                    std::vector<std::string>* missingSets) {
    // Blank text and a bare JSON null both mean there is no object, which is not an error: `error`
    // is not set here.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return Read::NoObject;
    json doc;
    if (!engine::JsonDocument::parse(text, doc, error)) return Read::Error;
    if (doc.is_null()) return Read::NoObject;
    try {
        expectObject(doc, "(root)");
        DeviceSettingsJson r;
        // The four ad sets start from the caller's values, so a set the document lacks stays as it
        // was. The rule lists are not carried over: an absent list comes back empty.
        r.allDevicesSettings = out.allDevicesSettings;
        r.lowEndDeviceSettings = out.lowEndDeviceSettings;
        r.limitadsettings = out.limitadsettings;
        r.lowMemorySettings = out.lowMemorySettings;
        std::vector<std::string> missing;
        const json* platform = member(doc, "platform");
        if (platform) r.platform = readEnum<DeviceType>(*platform, "platform", "DeviceType");
        r.androidSettings = readRules<AndroidOS>(doc, "androidSettings", "AndroidOS");
        r.iosSettings = readRules<IOSOS>(doc, "iosSettings", "IOSOS");
        // A set that is present replaces the earlier one as a whole. An absent one is noted by key
        // but does not make the read fail.
        for (auto [key, set] : {std::pair{"allDevicesSettings", &r.allDevicesSettings},
                                {"lowEndDeviceSettings", &r.lowEndDeviceSettings},
                                {"limitadsettings", &r.limitadsettings}, {"lowMemorySettings", &r.lowMemorySettings}})
            if (const json* c = member(doc, key)) *set = readRecord<AdsControl>(*c, key);
            else missing.push_back(key);
        // Checked last, so that a bad member elsewhere is named first.
        if (!platform) throw BadJson("platform: missing (a DeviceType value name or number)");
        out = std::move(r);
        // Filled only on success, so after an error it still holds what the caller put there.
        if (missingSets) *missingSets = std::move(missing);
        return Read::Ok;
    } catch (const BadJson& e) {
        error = e.what();
        return Read::Error;
    }
}

DeviceSettingsCodec::Read DeviceSettingsCodec::readLowEnd(const std::string& text, LowEndDevices& out, std::string& error) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return Read::NoObject;
    json doc;
    if (!engine::JsonDocument::parse(text, doc, error)) return Read::Error;
    if (doc.is_null()) return Read::NoObject;
    if (!doc.is_object()) {
        error = "(root): expected an object, got " + doc.dump();
        return Read::Error;
    }
    // Without a "Devices" key the result is a default LowEndDevices, and the read still succeeds.
    LowEndDevices r;
    if (const json* d = member(doc, "Devices")) {
        if (!d->is_array()) {
            error = "Devices: expected an array of model names, got " + d->dump();
            return Read::Error;
        }
        // Once the key is present its array is the whole list: an empty array gives no models,
        // whatever the struct starts with.
        r.Devices.clear();
        for (size_t i = 0; i < d->size(); ++i) {
            if (!(*d)[i].is_string()) {
                error = "Devices[" + std::to_string(i) + "]: expected a model name, got " + (*d)[i].dump();
                return Read::Error;
            }
            r.Devices.push_back((*d)[i].get<std::string>());
        }
    }
    out = std::move(r);
    return Read::Ok;
}
