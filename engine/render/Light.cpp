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

void Light::OnEnable() { Engine::current().service<Renderer>().addLight(this); }
void Light::OnDisable() {
    if (Engine* e = Engine::currentOrNull())
        if (Renderer* r = e->findService<Renderer>()) r->removeLight(this);
}

}  // namespace engine
