/*
 * Registers each entry with its owner and turns fetched values into a bool, an int or JSON text. A
 * reader that refuses a value returns the expected form and leaves `out` untouched.
 */
#include "shell/RemoteSettings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Contract.h"
#include "engine/core/IntRange.h"

RemoteSettings::Entry::Entry(RemoteSettings& owner, std::string key, Kind kind) : key_(std::move(key)), kind_(kind) {
    // Declared once: a second entry of the same key would take the same fetched values.
    for (const Entry* e : owner.entries_)
        if (!KB_CONTRACT(e->key_ != key_, "remote entry \"{}\" declared twice", key_)) return;
    owner.entries_.push_back(this);
}

const char* RemoteSettings::read(const RemoteValue& v, bool& out) {
    std::optional<bool> b = v.asBool();
    if (!b) return "a boolean";
    out = *b;
    return nullptr;
}

const char* RemoteSettings::read(const RemoteValue& v, int& out) {
    std::optional<double> d = v.asDouble();
    if (!d) return "a number";
    // Truncated before the range check, so 2147483647.9 counts as 2147483647 and still fits.
    double t = std::trunc(*d);
    if (!FitsInt(t)) return "a 32-bit whole number";
    out = int(t);
    return nullptr;
}

const char* RemoteSettings::read(const RemoteValue& v, std::string& out) {
    // Only the syntax is checked here; which members the text holds is left to whoever decodes it.
    if (!nlohmann::json::accept(v.asString())) return "JSON text";
    out = v.asString();
    return nullptr;
}
