#pragma once
#include "engine/Prelude.h"

// Keeps its object at a point of the screen given as a fraction of its
// width and height (0..1, from the bottom left), in pixels: a screen-space
// marker (the weapon demonstration's aim) that lands on the same part of
// the picture on every screen size.
class ViewportMarker : public Component {
public:
    static void reflect(Reflector<ViewportMarker>& r);

    Vec2 viewportPoint{0.5f, 0.5f};

    void Awake() override { Place(); }
    void Update() override { Place(); }
    void Place();
};
