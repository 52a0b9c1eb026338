#pragma once
// A drop shadow under a Graphic's quads: one copy offset by effectDistance
// (canvas units, y up) in effectColor.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Shadow : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{4, -4};
    bool useGraphicAlpha = true;

    static void reflect(Reflector<Shadow>& r);
    // Puts the effect's copies before the quads (drawn under them).
    virtual void modify(std::vector<Graphic::Quad>& quads, float canvasScale) const;

protected:
    void addCopies(std::vector<Graphic::Quad>& quads, const std::vector<Vec2>& offsets) const;
};

}  // namespace engine
