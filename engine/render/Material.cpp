/*
 * Stores property values by name on top of a shader's declared defaults, and builds such materials
 * from JSON. Property setters write through slot(), which adds a missing entry, and then call
 * touch(), so whoever caches by version notices the change. Getters only look: the stored value
 * first, then the shader's default, then zero. The loader finds the file for an asset name and
 * hands the parsed JSON to fromJson, which checks it against the shader and uses the same setters.
 */
#include "engine/render/Material.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"

namespace engine {

// One counter serves all materials, so a version number also tells two materials apart; 0 is left
// free because counting starts at 1.
uint64_t Material::newVersion() {
    static uint64_t next = 1;
    return next++;
}
void Material::touch() { version_ = newVersion(); }

Material::Material(const std::string& shaderName) {
    shader_ = Shader::Find(shaderName);
    // "Lit" has to exist by now: the property lookups dereference shader_ without a check.
    if (!shader_) shader_ = Shader::Find("Lit");
}

void Material::setShader(const std::string& shaderName) {
    // An unknown name leaves shader and version as they were. Stored values are not pruned, so
    // switching back finds them again.
    if (const Shader* s = Shader::Find(shaderName)) {
        shader_ = s;
        touch();
    }
}

bool Material::HasProperty(const std::string& property) const { return shader_->find(property) != nullptr; }

// The pointer holds only until the next slot() call that adds an entry, since push_back may move
// the vector's contents.
Material::Value* Material::slot(const std::string& property) {
    for (auto& v : values_)
        if (v.name == property) return &v;
    values_.push_back({property, Vec4(0), nullptr});
    return &values_.back();
}

const Material::Value* Material::find(const std::string& property) const {
    for (auto& v : values_)
        if (v.name == property) return &v;
    return nullptr;
}

Vec4 Material::get(const std::string& property) const {
    // A stored entry wins even if only its texture was set; its vector is then the zero from
    // slot(), not the shader's default.
    if (const Value* v = find(property)) return v->v;
    if (const ShaderProperty* p = shader_->find(property)) return p->value;
    return Vec4(0);
}

void Material::SetFloat(const std::string& property, float v) {
    slot(property)->v = Vec4(v, 0, 0, 0);
    touch();
}
float Material::GetFloat(const std::string& property) const { return get(property).x; }
void Material::SetColor(const std::string& property, const Color& c) {
    slot(property)->v = c.vec4();
    touch();
}
Color Material::GetColor(const std::string& property) const { return Color::fromVec4(get(property)); }
void Material::SetVector(const std::string& property, const Vec4& v) {
    slot(property)->v = v;
    touch();
}
Vec4 Material::GetVector(const std::string& property) const { return get(property); }
void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> t) {
    slot(property)->texture = std::move(t);
    touch();
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
    const Value* v = find(property);
    return v ? v->texture : nullptr;
}

std::shared_ptr<Material> Material::clone() const {
    auto m = std::make_shared<Material>(*this);
    // The copy brings the source's version along; a new one keeps caches from taking the two for
    // the same material.
    m->touch();
    return m;
}

namespace {
// Leaves out untouched on failure. "#FF8000" runs the loop at i = 0, 2, 4 for 255, 128, 0, and
// alpha stays 255, giving about (1, 0.502, 0, 1).
bool parseHex(const std::string& s, Vec4& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned vals[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        unsigned v = 0;
        for (size_t k = 1; k <= 2; ++k) {
            char ch = s[i + k];
            v <<= 4;
            if (ch >= '0' && ch <= '9') v |= unsigned(ch - '0');
            else if (ch >= 'a' && ch <= 'f') v |= unsigned(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F') v |= unsigned(ch - 'A' + 10);
            else return false;
        }
        vals[i / 2] = v;
    }
    out = Vec4(float(vals[0]), float(vals[1]), float(vals[2]), float(vals[3])) / 255.f;
    return true;
}
// Components the array leaves out come from fill. On failure out may already be partly written, so
// callers must drop it.
bool parseNumbers(const nlohmann::json& j, Vec4& out, size_t minN, Vec4 fill) {
    if (!j.is_array() || j.size() < minN || j.size() > 4) return false;
    out = fill;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[int(i)] = j[i].get<float>();
    }
    return true;
}
}  // namespace

std::shared_ptr<Material> Material::fromJson(const nlohmann::json& j, const std::string& where, std::string& error) {
    // The comma operator sets error first and then returns nullptr, here and in the checks below.
    if (!j.is_object()) return error = where + ": expected an object", nullptr;
    std::string shaderName = "Lit";
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) return error = where + ": \"shader\" must be a name", nullptr;
        shaderName = j["shader"].get<std::string>();
    }
    // Looked up before constructing, because the constructor would quietly replace an unknown name
    // with "Lit".
    const Shader* sh = Shader::Find(shaderName);
    if (!sh) {
        std::string known;
        for (auto& n : Shader::names()) known += (known.empty() ? "" : ", ") + n;
        return error = where + ": unknown shader \"" + shaderName + "\" (known: " + known + ")", nullptr;
    }
    auto m = std::make_shared<Material>(shaderName);
    for (auto& [key, val] : j.items()) {
        if (key == "shader" || key == "properties") continue;
        if (key == "renderQueue") {
            if (!val.is_number_integer()) return error = where + ": renderQueue must be an integer", nullptr;
            m->renderQueue = val.get<int>();
        } else if (key == "doubleSided") {
            if (!val.is_boolean()) return error = where + ": doubleSided must be true or false", nullptr;
            m->doubleSided = val.get<bool>();
        } else {
            return error = where + ": unknown key \"" + key + "\"", nullptr;
        }
    }
    if (j.contains("properties")) {
        const auto& props = j["properties"];
        if (!props.is_object()) return error = where + ": \"properties\" must be an object", nullptr;
        for (auto& [pname, val] : props.items()) {
            // The kind the shader declares picks the parser, not the shape of the JSON value.
            const ShaderProperty* p = sh->find(pname);
            std::string at = where + ": properties." + pname;
            if (!p) return error = at + ": shader " + sh->name + " has no such property", nullptr;
            Vec4 v;
            switch (p->kind) {
                case PropertyKind::Float:
                    if (!val.is_number()) return error = at + ": expected a number, got " + val.dump(), nullptr;
                    m->SetFloat(pname, val.get<float>());
                    break;
                case PropertyKind::Color:
                    // Three numbers are enough: [1, 0.5, 0] gets alpha 1 from the fill.
                    if (val.is_string() ? !parseHex(val.get<std::string>(), v) : !parseNumbers(val, v, 3, Vec4(0, 0, 0, 1)))
                        return error = at + ": expected \"#RRGGBB\" or [r, g, b, a], got " + val.dump(), nullptr;
                    m->SetColor(pname, Color::fromVec4(v));
                    break;
                case PropertyKind::Vector:
                    // Missing components become zero, so [4, 2] is stored as (4, 2, 0, 0).
                    if (!parseNumbers(val, v, 2, Vec4(0))) return error = at + ": expected 2 to 4 numbers, got " + val.dump(), nullptr;
                    m->SetVector(pname, v);
                    break;
                case PropertyKind::Texture: {
                    if (!val.is_string()) return error = at + ": expected a texture name, got " + val.dump(), nullptr;
                    std::string terr;
                    // Loaded right away, so a texture that fails to load fails the whole material.
                    auto tex = Assets::load<Texture>(val.get<std::string>(), &terr);
                    if (!tex) return error = at + ": " + terr, nullptr;
                    m->SetTexture(pname, tex);
                    break;
                }
            }
        }
    }
    return m;
}

void Material::registerLoader() {
    Assets::registerLoader<Material>("material", [](const std::string& asset, std::string& error) -> std::shared_ptr<Material> {
        // With no engine running, the path is relative to the working directory.
        Engine* e = Engine::currentOrNull();
        std::string path = (e ? e->contentDir() : std::string(".")) + "/materials/" + asset + ".json";
        // With an error code exists() does not throw on a file system error; it returns false,
        // reported as an unknown material.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            error = "unknown material \"" + asset + "\" (no " + path + ")";
            return nullptr;
        }
        nlohmann::json j;
        if (!JsonDocument::readFile(path, j, error)) return nullptr;
        auto m = Material::fromJson(j, path, error);
        // fromJson leaves name empty, so only materials loaded by asset name get one here.
        if (m) m->name = asset;
        return m;
    });
}

}  // namespace engine
