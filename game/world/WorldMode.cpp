#include "game/world/WorldMode.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/VirtualCamera.h"
#include "game/unlockables/ThemeLook.h"

void WorldMode::RecordCameraHome(Transform* camera) {
    if (!camera) return;
    cameraHomePosition_ = camera->position();
    cameraHomeRotation_ = camera->rotation();
    if (auto* c = camera->GetComponent<Camera>()) cameraHomeFov_ = c->fieldOfView;
}

void WorldMode::Enter() {
    if (!active_) fogBeforeWorld_ = RenderSettings::fog();
    active_ = true;
    RenderSettings::setFog(true);
    skyTween_.cancel();
}

void WorldMode::Leave(SceneObject& owner, float contrast) {
    RenderSettings::setFog(fogBeforeWorld_);
    active_ = false;
    skyTween_.cancel();
    skyTween_ = Tween::Value(&owner, ThemeLook::GetMatrialValue(), contrast, 2.f,
                             [](float v) { ThemeLook::SetMatrialValue(v); });
}

void WorldMode::ResetPlayerCamera(Engine& engine, Transform* camera) const {
    // World levels leave at the end of the frame, after the camera brain has
    // run: their cameras let go now, or they would pull the view back.
    for (VirtualCamera* v : VirtualCamera::all(engine)) v->setEnabled(false);
    if (!camera) return;
    camera->setPositionAndRotation(cameraHomePosition_, cameraHomeRotation_);
    if (auto* cam = camera->GetComponent<Camera>()) cam->fieldOfView = cameraHomeFov_;
}
