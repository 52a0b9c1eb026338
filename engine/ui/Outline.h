#pragma once
// An outline around a Graphic's quads: copies in eight directions at
// effectDistance (canvas units), for bold readable text over any background.
#include "engine/ui/Shadow.h"

namespace engine {

class Outline : public Shadow {
public:
    Outline() {
        effectColor = {0, 0, 0, 1};
        effectDistance = {3, -3};
    }
    static void reflect(Reflector<Outline>& r);
    void modify(std::vector<Graphic::Quad>& quads, float canvasScale) const override;
};

}  // namespace engine
