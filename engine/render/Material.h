#pragma once
// A shader plus values for its named properties ("_Color", "_ContrastValue",
// "_NoiseTilling", ...). Shared by every renderer that names it; a
// renderer's material() is a private copy. No GL context needed.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
public:
    // Lets content name materials (Assets::load); called by the module's registration.
    static void registerLoader();
    // Unknown shader names fall back to "Lit" (use fromJson for checked loading).
    explicit Material(const std::string& shaderName = "Lit");

    std::string name;
    // 2000 opaque; 3000 and above drawn after, back to front, blended.
    int renderQueue = 2000;
    bool doubleSided = false;

    const Shader& shader() const { return *shader_; }
    void setShader(const std::string& shaderName);  // keeps values the new shader declares

    // True when the shader declares the property.
    bool HasProperty(const std::string& property) const;
    // Setting a property the shader does not declare is stored but unused
    // (and HasProperty stays false); getting one that is unset returns the
    // shader's default, or zero.
    void SetFloat(const std::string& property, float v);
    float GetFloat(const std::string& property) const;
    void SetColor(const std::string& property, const Color& c);
    Color GetColor(const std::string& property) const;
    void SetVector(const std::string& property, const Vec4& v);
    Vec4 GetVector(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;

    // "_Color" and "_MainTex", the usual ones.
    Color color() const { return GetColor("_Color"); }
    void setColor(const Color& c) { SetColor("_Color", c); }
    bool transparent() const { return renderQueue >= 3000; }

    std::shared_ptr<Material> clone() const;
    // Bumped by every change (renderers cache what they derive from it).
    uint64_t version() const { return version_; }

    // {"shader": "Lit", "renderQueue"?: n, "doubleSided"?: b,
    //  "properties": {"_Color": "#RRGGBB[AA]" | [r,g,b(,a)], "_Glossiness": 0.3,
    //                 "_NoiseTilling": [x,y,z,w], "_MainTex": "TextureName"}}
    // Every property must be declared by the shader, with a value of its kind.
    static std::shared_ptr<Material> fromJson(const nlohmann::json& j, const std::string& where, std::string& error);

private:
    struct Value {
        std::string name;
        Vec4 v{0};
        std::shared_ptr<Texture> texture;
    };
    Value* slot(const std::string& property);
    const Value* find(const std::string& property) const;
    Vec4 get(const std::string& property) const;

    const Shader* shader_ = nullptr;
    std::vector<Value> values_;
    void touch();
    uint64_t version_ = newVersion();
    static uint64_t newVersion();
};

}  // namespace engine
