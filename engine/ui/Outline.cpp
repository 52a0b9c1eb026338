/*
 * Rings the quads with eight offset copies, at the corners and sides of a box.
 */
#include "engine/ui/Outline.h"

namespace engine {

void Outline::reflect(Reflector<Outline>& r) { r.base<Shadow>(); }

void Outline::modify(std::vector<Graphic::Quad>& quads, float s) const {
    // Signs are dropped because the offsets cover both directions.
    float dx = std::fabs(effectDistance.x) * s, dy = std::fabs(effectDistance.y) * s;
    addCopies(quads, {{dx, dy}, {-dx, dy}, {dx, -dy}, {-dx, -dy}, {dx, 0}, {-dx, 0}, {0, dy}, {0, -dy}});
}

}  // namespace engine
