#pragma once
// Drives the Camera on its object from the live VirtualCamera: cuts to the
// first one, then blends position, rotation and field of view over the
// incoming camera's blend time (default 2 s, eased in and out, game time)
// whenever another camera goes live.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
public:
    float defaultBlend = 2;  // seconds
    bool ignoreTimeScale = false;

    static void reflect(Reflector<CameraBrain>& r);

    VirtualCamera* activeVirtualCamera() const { return live_.get(); }
    bool isBlending() const { return blending_; }
    // 0..1 through the running blend (1 when none runs).
    float blendProgress() const;

    void LateUpdate() override;
    // Applies the live camera now (also called by LateUpdate).
    void UpdateCamera(float dt);

private:
    Ref<VirtualCamera> live_;
    bool blending_ = false;
    float blendTime_ = 0, blendT_ = 0;
    Vec3 fromPos_{0};
    Quat fromRot_{1, 0, 0, 0};
    float fromFov_ = 60;
};

}  // namespace engine
