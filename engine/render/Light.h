#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

// The key light: directional, shining along its transform's forward.
class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.90f, 1};
    float intensity = 0.8f;
    bool shadows = true;
    float shadowStrength = 0.6f;  // 0: no darkening, 1: black shadows

    static void reflect(Reflector<Light>& r);
    Vec3 direction() const { return transform().forward(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
