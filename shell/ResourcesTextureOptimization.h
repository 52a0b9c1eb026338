#pragma once
// Marker: no fields, no behaviour; keeps its object's place in the scene.
#include "engine/Prelude.h"

class ResourcesTextureOptimization : public Component {
public:
    static void reflect(Reflector<ResourcesTextureOptimization>&) {}
};
