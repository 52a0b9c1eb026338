#pragma once
// What a shader declares: its name and its named properties with defaults.
// Materials read this to know a property's kind and whether it exists; the
// GL programs behind the names live in the renderer.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PropertyKind { Float, Color, Vector, Texture };

struct ShaderProperty {
    std::string name;
    PropertyKind kind = PropertyKind::Float;
    Vec4 value{0};  // default (float in x; colours and vectors as xyzw)
};

// Which GL program draws the shader.
enum class ShaderProgram { Lit, Unlit, Sky, Particle };

class Shader {
public:
    std::string name;
    ShaderProgram program = ShaderProgram::Lit;
    std::vector<ShaderProperty> properties;

    const ShaderProperty* find(const std::string& property) const;

    // Built-in shaders: "Lit", "Character" (Lit with noise spots), "Unlit",
    // "Skybox", "Particle". Null for other names.
    static const Shader* Find(const std::string& name);
    static std::vector<std::string> names();
};

}  // namespace engine
