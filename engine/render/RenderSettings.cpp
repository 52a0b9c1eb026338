/*
 * Reads and writes the scene file's fog colour and forwards the static settings calls to the
 * current engine's Renderer. Nothing is stored here: the accessors read and write the record that
 * current() returns, while fogColor() asks the renderer for the colour in effect.
 */
#include "engine/render/RenderSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

void FieldCodec<FogColor>::load(FogColor& f, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "sky") {
            f.fromSky = true;
            return;
        }
        // A string without a leading '#' is refused here; other values go on to the colour codec.
        if (!s.starts_with('#')) return ctx.error("expected \"sky\" or a colour \"#RRGGBB\", got " + j.dump());
    }
    Color c = f.color;
    int before = ctx.errors;
    FieldCodec<Color>::load(c, j, ctx);
    // An unchanged error count means the colour parsed. On failure f keeps its earlier value.
    if (ctx.errors == before) f = {false, c};
}

void FieldCodec<FogColor>::save(const FogColor& f, Json& j) {
    if (f.fromSky) j = "sky";
    else FieldCodec<Color>::save(f.color, j);
}

RenderSettingsData& RenderSettings::current() { return Engine::current().service<Renderer>().sceneSettings(); }

Material* RenderSettings::skybox() { return current().skybox.get(); }
void RenderSettings::setSkybox(const Asset<Material>& m) { current().skybox = m; }
void RenderSettings::setSkybox(std::shared_ptr<Material> m) {
    // The name must be copied before m is moved from; a null m gives an empty name.
    std::string n = m ? m->name : std::string();
    current().skybox = Asset<Material>{n, std::move(m)};
}
bool RenderSettings::fog() { return current().fog; }
void RenderSettings::setFog(bool on) { current().fog = on; }
Color RenderSettings::fogColor() { return Engine::current().service<Renderer>().effectiveFogColor(); }
// Clears fromSky too, otherwise the sky's horizon would still win over c.
void RenderSettings::setFogColor(const Color& c) { current().fogColor = {false, c}; }
FogMode RenderSettings::fogMode() { return current().fogMode; }
void RenderSettings::setFogMode(FogMode m) { current().fogMode = m; }
void RenderSettings::setFogDistances(float start, float end) {
    current().fogStart = start;
    current().fogEnd = end;
}
void RenderSettings::setFogDensity(float d) { current().fogDensity = d; }
Color RenderSettings::ambientSkyColor() { return current().ambientSky; }
void RenderSettings::setAmbientSkyColor(const Color& c) { current().ambientSky = c; }
void RenderSettings::setAmbientGroundColor(const Color& c) { current().ambientGround = c; }

}  // namespace engine
