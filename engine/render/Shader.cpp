#include "engine/render/Shader.h"

#include <map>

namespace engine {

namespace {
ShaderProperty f(const char* n, float v) { return {n, PropertyKind::Float, Vec4(v, 0, 0, 0)}; }
ShaderProperty c(const char* n, Vec4 v) { return {n, PropertyKind::Color, v}; }
ShaderProperty v4(const char* n, Vec4 v) { return {n, PropertyKind::Vector, v}; }
ShaderProperty t(const char* n) { return {n, PropertyKind::Texture, Vec4(0)}; }

const std::map<std::string, Shader>& library() {
    static const std::map<std::string, Shader> lib = [] {
        std::map<std::string, Shader> m;
        // _Greyscale is the colour amount: 1 full colour, 0 grey.
        std::vector<ShaderProperty> lit = {c("_Color", {1, 1, 1, 1}), t("_MainTex"), f("_Greyscale", 1),
                                           f("_Glossiness", 0.25f), c("_EmissionColor", {0, 0, 0, 1})};
        m["Lit"] = {"Lit", ShaderProgram::Lit, lit};
        auto character = lit;
        // Spots: value noise over the surface, tiled by _NoiseTilling.xy;
        // _SpotAmount is the spotted fraction, the spot colour's alpha its strength.
        character.push_back(v4("_NoiseTilling", {8, 8, 0, 0}));
        character.push_back(c("_ASEOutlineColor", {0, 0, 0, 0}));
        character.push_back(f("_SpotAmount", 0.35f));
        m["Character"] = {"Character", ShaderProgram::Lit, character};
        m["Unlit"] = {"Unlit", ShaderProgram::Unlit, {c("_Color", {1, 1, 1, 1}), t("_MainTex")}};
        // Procedural sky: ground below the horizon, horizon to zenith above;
        // _ContrastValue stretches the colours about mid grey (1: as given).
        m["Skybox"] = {"Skybox", ShaderProgram::Sky,
                       {c("_ZenithColor", {0.18f, 0.45f, 0.95f, 1}), c("_HorizonColor", {0.80f, 0.90f, 1.0f, 1}),
                        c("_GroundColor", {0.55f, 0.62f, 0.70f, 1}), f("_ContrastValue", 1), f("_Exposure", 1),
                        f("_HorizonSharpness", 1.6f)}};
        m["Particle"] = {"Particle", ShaderProgram::Particle, {c("_Color", {1, 1, 1, 1}), f("_Additive", 0)}};
        return m;
    }();
    return lib;
}
}  // namespace

const ShaderProperty* Shader::find(const std::string& property) const {
    for (auto& p : properties)
        if (p.name == property) return &p;
    return nullptr;
}

const Shader* Shader::Find(const std::string& name) {
    auto& lib = library();
    auto it = lib.find(name);
    if (it != lib.end()) return &it->second;
    // Common editor names for the same programs.
    if (name == "Standard") return &lib.at("Lit");
    return nullptr;
}

std::vector<std::string> Shader::names() {
    std::vector<std::string> out;
    for (auto& [n, s] : library()) out.push_back(n);
    return out;
}

}  // namespace engine
