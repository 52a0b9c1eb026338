#pragma once
// Scene-wide look: skybox material, fog and ambient light. Read from the
// scene document's "settings": {"render": {...}} when a scene becomes
// active, then changed by code through the static calls below.
// Its members, defaults and ranges: RenderSettingsData below, e.g.
// "render": {"skybox": "SkyDay", "fog": true, "fogColor": "sky", "fogEnd": 90}
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

}  // namespace engine

KB_ENUM(engine::FogMode, {engine::FogMode::Linear, "Linear"}, {engine::FogMode::Exponential, "Exponential"},
        {engine::FogMode::ExponentialSquared, "ExponentialSquared"});

namespace engine {

// The fog's colour: "sky" follows the skybox's horizon (no seam where fully
// fogged ground meets the sky), anything else is a colour.
struct FogColor {
    bool fromSky = true;
    Color color{0.8f, 0.9f, 1.0f, 1};
};
template <>
struct FieldCodec<FogColor> {
    static std::string name() { return "colour or \"sky\""; }
    static void load(FogColor& f, const Json& j, LoadContext& ctx);
    static void copy(FogColor& d, const FogColor& s, CloneContext&) { d = s; }
    static void save(const FogColor& f, Json& j);
};

struct RenderSettingsData {
    Asset<Material> skybox;  // null: a default sky
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    FogColor fogColor;
    float fogStart = 25, fogEnd = 120;  // metres (Linear)
    float fogDensity = 0.015f;          // per metre (exponential modes)
    Color ambientSky{0.42f, 0.46f, 0.54f, 1};
    Color ambientGround{0.26f, 0.25f, 0.24f, 1};
    float shadowDistance = 40;           // metres from the camera that cast shadows

    // A scene's "render" section, read through the record codec.
    static void reflect(Reflector<RenderSettingsData>& r) {
        r.field("skybox", &RenderSettingsData::skybox)
            .field("fog", &RenderSettingsData::fog)
            .field("fogMode", &RenderSettingsData::fogMode)
            .field("fogColor", &RenderSettingsData::fogColor)
            .field("fogStart", &RenderSettingsData::fogStart).range(0, 1e5).unit("m")
            .field("fogEnd", &RenderSettingsData::fogEnd).range(0, 1e5).unit("m")
            .field("fogDensity", &RenderSettingsData::fogDensity).range(0, 10).unit("1/m")
            .field("ambientSky", &RenderSettingsData::ambientSky)
            .field("ambientGround", &RenderSettingsData::ambientGround)
            .field("shadowDistance", &RenderSettingsData::shadowDistance).range(0, 1e5).unit("m");
    }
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
