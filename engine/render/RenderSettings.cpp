#include "engine/render/RenderSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
bool parseColor(const nlohmann::json& v, Color& out) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 1; i + 1 < s.size(); i += 2) {
            char* end = nullptr;
            std::string byte = s.substr(i, 2);
            long x = std::strtol(byte.c_str(), &end, 16);
            if (*end) return false;
            c[i / 2] = float(x) / 255.f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return false;
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        c[i] = v[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}
bool number(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}
}  // namespace

bool RenderSettingsData::apply(const nlohmann::json& j, std::string& error) {
    if (j.is_null()) return true;
    if (!j.is_object()) return error = "render settings: expected an object", false;
    for (auto& [key, v] : j.items()) {
        bool ok = true;
        if (key == "skybox") {
            if (!v.is_string()) ok = false;
            else {
                std::string err;
                auto m = Assets::load<Material>(v.get<std::string>(), &err);
                if (!m) return error = "render settings: skybox: " + err, false;
                skybox = Asset<Material>{v.get<std::string>(), m};
            }
        } else if (key == "fog") {
            ok = v.is_boolean();
            if (ok) fog = v.get<bool>();
        } else if (key == "fogMode") {
            auto m = v.is_string() ? enumParse<FogMode>(v.get<std::string>()) : std::nullopt;
            ok = bool(m);
            if (ok) fogMode = *m;
        } else if (key == "fogColor") {
            if (v == "sky") fogColorFromSky = true;
            else {
                ok = parseColor(v, fogColor);
                fogColorFromSky = !ok;
            }
        } else if (key == "fogStart") ok = number(v, fogStart);
        else if (key == "fogEnd") ok = number(v, fogEnd);
        else if (key == "fogDensity") ok = number(v, fogDensity);
        else if (key == "ambientSky") ok = parseColor(v, ambientSky);
        else if (key == "ambientGround") ok = parseColor(v, ambientGround);
        else if (key == "shadowDistance") ok = number(v, shadowDistance);
        else return error = "render settings: unknown key \"" + key + "\"", false;
        if (!ok) return error = "render settings: " + key + ": bad value " + v.dump(), false;
    }
    return true;
}

RenderSettingsData& RenderSettings::current() { return Engine::current().service<Renderer>().sceneSettings(); }

Material* RenderSettings::skybox() { return current().skybox.get(); }
void RenderSettings::setSkybox(const Asset<Material>& m) { current().skybox = m; }
void RenderSettings::setSkybox(std::shared_ptr<Material> m) {
    std::string n = m ? m->name : std::string();
    current().skybox = Asset<Material>{n, std::move(m)};
}
bool RenderSettings::fog() { return current().fog; }
void RenderSettings::setFog(bool on) { current().fog = on; }
Color RenderSettings::fogColor() { return Engine::current().service<Renderer>().effectiveFogColor(); }
void RenderSettings::setFogColor(const Color& c) {
    current().fogColor = c;
    current().fogColorFromSky = false;
}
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
