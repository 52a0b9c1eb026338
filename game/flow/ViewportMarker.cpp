/*
 * Scales the fraction by the current screen size: (0.5, 0.5) on 1080 x 1920 gives (540, 960).
 */
#include "game/flow/ViewportMarker.h"

void ViewportMarker::reflect(Reflector<ViewportMarker>& r) {
    r.field("viewportPoint", &ViewportMarker::viewportPoint).method("Place", &ViewportMarker::Place);
}

void ViewportMarker::Place() {
    transform().setPosition(Vec3(viewportPoint.x * float(Screen::width()), viewportPoint.y * float(Screen::height()), 0));
}
