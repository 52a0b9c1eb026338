#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

PhysicsSettings PhysicsSettings::fromJson(const nlohmann::json& j, const std::string& where, PhysicsSettings s) {
    if (j.is_null()) return s;
    if (!j.is_object()) {
        Log::errorf("{}: expected an object; physics keeps its defaults", where);
        return s;
    }
    auto number = [&](const char* key, float& out, float lo, float hi) {
        if (!j.contains(key)) return;
        const auto& v = j[key];
        if (!v.is_number() || v.get<float>() < lo || v.get<float>() > hi) {
            Log::errorf("{}.{}: expected a number in [{}, {}], got {}; kept {}", where, key, lo, hi, v.dump(), out);
            return;
        }
        out = v.get<float>();
    };
    auto flag = [&](const char* key, bool& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_boolean()) {
            Log::errorf("{}.{}: expected true or false, got {}", where, key, j[key].dump());
            return;
        }
        out = j[key].get<bool>();
    };
    if (j.contains("gravity")) {
        const auto& g = j["gravity"];
        if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number())
            s.gravity = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
        else
            Log::errorf("{}.gravity: expected [x, y, z], got {}", where, g.dump());
    }
    if (j.contains("solverIterations")) {
        const auto& v = j["solverIterations"];
        if (v.is_number_integer() && v.get<int>() >= 1 && v.get<int>() <= 100) s.solverIterations = v.get<int>();
        else Log::errorf("{}.solverIterations: expected an integer 1..100, got {}", where, v.dump());
    }
    number("erp", s.erp, 0.f, 1.f);
    number("jointAngularCfm", s.jointAngularCfm, 0.f, 1.f);
    number("linearSleepThreshold", s.linearSleepThreshold, 0.f, 100.f);
    number("angularSleepThreshold", s.angularSleepThreshold, 0.f, 100.f);
    number("defaultFriction", s.defaultFriction, 0.f, 1.f);
    number("defaultRestitution", s.defaultRestitution, 0.f, 1.f);
    number("defaultContactOffset", s.defaultContactOffset, 0.f, 1.f);
    flag("queriesHitTriggers", s.queriesHitTriggers);
    flag("autoSyncTransforms", s.autoSyncTransforms);
    return s;
}

}  // namespace engine

namespace engine {
PhysicsSettings PhysicsSettings::fromJson(const nlohmann::json& j, const std::string& where) {
    return fromJson(j, where, PhysicsSettings{});
}
}  // namespace engine
