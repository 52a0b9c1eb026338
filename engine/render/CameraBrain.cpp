/*
 * Each LateUpdate asks VirtualCamera for the live one and writes its pose and field of view to
 * this object's transform and Camera. A change of live camera stores the present pose as the start
 * of a blend, which later updates move towards the new camera's pose. That target is read again
 * every time, so it may move during the blend.
 */
#include "engine/render/CameraBrain.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

void CameraBrain::reflect(Reflector<CameraBrain>& r) {
    r.field("defaultBlend", &CameraBrain::defaultBlend).field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

float CameraBrain::blendProgress() const { return blending_ && blendTime_ > 0 ? Mathf::Clamp01(blendT_ / blendTime_) : 1.f; }

void CameraBrain::LateUpdate() { UpdateCamera(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void CameraBrain::UpdateCamera(float dt) {
    VirtualCamera* v = VirtualCamera::live(engine());
    if (!v) {
        live_.reset();
        blending_ = false;
        return;
    }
    Transform& t = transform();
    Camera* cam = GetComponent<Camera>();
    if (v != live_.get()) {
        bool first = !live_;
        live_ = Ref<VirtualCamera>(v);
        blendTime_ = v->blendTime >= 0 ? v->blendTime : defaultBlend;
        // With no previous camera, or a blend time of 0, the pose is taken at once.
        blending_ = !first && blendTime_ > 0;
        blendT_ = 0;
        // Starting from the present transform lets a change during a running blend continue
        // without a jump.
        fromPos_ = t.position();
        fromRot_ = t.rotation();
        fromFov_ = cam ? cam->fieldOfView : v->fieldOfView;
        dt = 0;  // the blend starts from the pose on screen now
    }
    Vec3 pos = v->desiredPosition();
    Quat rot = v->desiredRotation();
    float fov = v->fieldOfView;
    if (blending_) {
        blendT_ += dt;
        float k = Mathf::Clamp01(blendT_ / blendTime_);
        // Smoothstep: k = 0.25 gives 0.156, k = 0.5 gives 0.5.
        float e = k * k * (3 - 2 * k);  // ease in and out
        pos = glm::mix(fromPos_, pos, e);
        rot = glm::slerp(fromRot_, rot, e);
        fov = Mathf::LerpUnclamped(fromFov_, fov, e);
        if (k >= 1) blending_ = false;
    }
    t.setPositionAndRotation(pos, rot);
    if (cam) cam->fieldOfView = fov;
}

}  // namespace engine
