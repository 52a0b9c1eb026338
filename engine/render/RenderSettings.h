#pragma once
// Scene-wide look: skybox material, fog and ambient light. Read from the
// scene document's "settings": {"render": {...}} when a scene becomes
// active, then changed by code through the static calls below.
//
// "render": {"skybox": "SkyDay", "fog": true, "fogMode": "Linear",
//            "fogColor": "#cfe3ff" (or "sky": the skybox's horizon),
//            "fogStart": 20, "fogEnd": 90, "fogDensity": 0.02,
//            "ambientSky": "#b8c8e0", "ambientGround": "#7a746c",
//            "shadowDistance": 40}
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettingsData {
    Asset<Material> skybox;  // null: a default sky
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    bool fogColorFromSky = true;
    Color fogColor{0.8f, 0.9f, 1.0f, 1};
    float fogStart = 25, fogEnd = 120;  // metres (Linear)
    float fogDensity = 0.015f;          // per metre (exponential modes)
    Color ambientSky{0.42f, 0.46f, 0.54f, 1};
    Color ambientGround{0.26f, 0.25f, 0.24f, 1};
    float shadowDistance = 40;           // metres from the camera that cast shadows

    // Applies a "render" section; false with error naming the bad key.
    bool apply(const nlohmann::json& j, std::string& error);
};

class RenderSettings {
public:
    static Material* skybox();
    static void setSkybox(const Asset<Material>& m);
    static void setSkybox(std::shared_ptr<Material> m);
    static bool fog();
    static void setFog(bool on);
    static Color fogColor();  // the colour in use (the sky's horizon when following it)
    static void setFogColor(const Color& c);
    static FogMode fogMode();
    static void setFogMode(FogMode m);
    static void setFogDistances(float start, float end);
    static void setFogDensity(float d);
    static Color ambientSkyColor();
    static void setAmbientSkyColor(const Color& c);
    static void setAmbientGroundColor(const Color& c);
    // Everything, for the renderer (of the current engine's active scene).
    static RenderSettingsData& current();
};

}  // namespace engine

KB_ENUM(engine::FogMode, {engine::FogMode::Linear, "Linear"}, {engine::FogMode::Exponential, "Exponential"},
        {engine::FogMode::ExponentialSquared, "ExponentialSquared"});
