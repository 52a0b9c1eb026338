#pragma once
// Clips the graphics below this object to its rectangle (a scroll view's
// viewport); presses outside it do not reach them either.
#include "engine/core/Component.h"

namespace engine {

class RectMask2D : public Component {
public:
    static void reflect(Reflector<RectMask2D>&) {}
};

}  // namespace engine
