/*
 * Adds tinted, shifted copies of a graphic's quads ahead of the originals, so that they draw
 * beneath.
 */
#include "engine/ui/Shadow.h"

namespace engine {

void Shadow::reflect(Reflector<Shadow>& r) {
    r.field("effectColor", &Shadow::effectColor)
        .field("effectDistance", &Shadow::effectDistance)
        .field("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

void Shadow::addCopies(std::vector<Graphic::Quad>& quads, const std::vector<Vec2>& offsets) const {
    std::vector<Graphic::Quad> out;
    out.reserve(quads.size() * (offsets.size() + 1));
    for (const Vec2& o : offsets)
        for (const auto& q : quads) {
            Graphic::Quad c = q;
            for (auto& p : c.p) p += o;
            c.c = effectColor;
            // The copy fades with its source: alpha 0.5 in both gives 0.25.
            if (useGraphicAlpha) c.c.a *= q.c.a;
            out.push_back(c);
        }
    out.insert(out.end(), quads.begin(), quads.end());
    quads.swap(out);
}

// The distance is in canvas units, the quads in pixels, hence the scale.
void Shadow::modify(std::vector<Graphic::Quad>& quads, float s) const { addCopies(quads, {effectDistance * s}); }

}  // namespace engine
