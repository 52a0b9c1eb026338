/*
 * Keeps a light known to the renderer service while it is enabled and names its fields for
 * reflection; disabling also copes with a renderer already gone.
 */
#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

void Light::reflect(Reflector<Light>& r) {
    r.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength);
}

void Light::OnEnable() { engine().service<Renderer>().addLight(this); }
void Light::OnDisable() {
    if (Renderer* r = engine().findService<Renderer>()) r->removeLight(this);
}

}  // namespace engine
