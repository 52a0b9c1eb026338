#pragma once
// A picture for UI images: a texture, the part of it to show and a 9-slice
// border. Loaded by name ("sprite" assets): built-in procedural shapes
// ("RoundedPanel", "Pill", "Circle", "Star", "Lock", "Check", "Close",
// "Play", "Arrow", "Back", "Restart", "Heart", "Ring"), else content/sprites/<Name>.png
// with an optional content/sprites/<Name>.json {"border": [l, b, r, t]}.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite {
public:
    // Lets content name sprites (Assets::load); called by the module's registration.
    static void registerLoader();
    std::string name;
    std::shared_ptr<Texture> texture;
    Vec4 uvRect{0, 0, 1, 1};  // u0, v0, u1, v1 (v0 at the bottom)
    Vec4 border{0};           // left, bottom, right, top in texture pixels

    Vec2 pixelSize() const;
    bool sliced() const { return border != Vec4(0); }

    static std::shared_ptr<Sprite> procedural(const std::string& name);
    static std::vector<std::string> proceduralNames();
};

}  // namespace engine
