/*
 * Builds physics settings by laying JSON values over a base, either one the caller passes or the
 * built-in defaults.
 */
#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/RecordCodec.h"

namespace engine {

// The base arrives by value, so the caller's settings stay untouched; null JSON returns it without
// a log line.
PhysicsSettings PhysicsSettings::fromJson(const nlohmann::json& j, const std::string& where, PhysicsSettings s) {
    if (j.is_null()) return s;
    if (!j.is_object()) {
        Log::errorf("{}: expected an object; physics keeps its defaults", where);
        return s;
    }
    for (auto& line : RecordCodec::read(s, j, where)) Log::error(line + "; kept its value");
    return s;
}

}  // namespace engine

namespace engine {
PhysicsSettings PhysicsSettings::fromJson(const nlohmann::json& j, const std::string& where) {
    return fromJson(j, where, PhysicsSettings{});
}
}  // namespace engine
