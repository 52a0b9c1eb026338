#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

// Tuning of the physics world. Defaults suit ragdolls of about a dozen
// bodies at 50 steps per second; the engine settings section "physics"
// (from --settings) overrides any of them by the same names, and a scene's
// settings["physics"] may override "gravity".
struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};       // m/s^2
    int solverIterations = 6;         // cost grows linearly; 6 hold a punched ragdoll's joints and let it come to rest
    int frictionDirections = 2;       // 1 (along the sliding only) is cheaper and rests as well, but plays differently
    float erp = 0.2f;                 // contact error reduction per step
    float jointAngularCfm = 0.002f;   // give at joint limits; 0 = hard limits that jitter at rest
    float linearSleepThreshold = 0.3f;   // m/s below which a body may sleep
    float angularSleepThreshold = 0.4f;  // rad/s
    float defaultFriction = 0.6f;
    float defaultRestitution = 0.f;
    float defaultContactOffset = 0.02f;  // collision margin of boxes (m); spheres and capsules use their radius
    bool closedFormCapsuleBox = true;    // capsule-box contacts in closed form (false: Bullet's general convex test)
    bool queriesHitTriggers = true;      // ray casts report trigger colliders unless told otherwise
    bool autoSyncTransforms = true;      // queries see transforms moved since the last step

    static void reflect(Reflector<PhysicsSettings>& r) {
        r.field("gravity", &PhysicsSettings::gravity).unit("m/s^2")
            .field("solverIterations", &PhysicsSettings::solverIterations).range(1, 100)
            .field("erp", &PhysicsSettings::erp).range(0, 1)
            .field("jointAngularCfm", &PhysicsSettings::jointAngularCfm).range(0, 1)
            .field("linearSleepThreshold", &PhysicsSettings::linearSleepThreshold).range(0, 100).unit("m/s")
            .field("angularSleepThreshold", &PhysicsSettings::angularSleepThreshold).range(0, 100).unit("rad/s")
            .field("defaultFriction", &PhysicsSettings::defaultFriction).range(0, 1)
            .field("defaultRestitution", &PhysicsSettings::defaultRestitution).range(0, 1)
            .field("defaultContactOffset", &PhysicsSettings::defaultContactOffset).range(0, 1).unit("m")
            .field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers)
            .field("autoSyncTransforms", &PhysicsSettings::autoSyncTransforms);
        r.field("frictionDirections", &PhysicsSettings::frictionDirections).range(1, 2);
        r.field("closedFormCapsuleBox", &PhysicsSettings::closedFormCapsuleBox);
    }

    // Reads the keys present in `j`; a bad value is logged with `where` and ignored.
    static PhysicsSettings fromJson(const nlohmann::json& j, const std::string& where);
    static PhysicsSettings fromJson(const nlohmann::json& j, const std::string& where, PhysicsSettings base);
};

}  // namespace engine
