#pragma once
// What world mode changes on the scene and puts back: the fog (on in the
// browser, the scene's own in the normal game), the sky's contrast (tweened
// back on the way out) and the player camera's pose, which the world's
// virtual cameras move. Owned by the game manager.
#include "engine/Prelude.h"
#include "engine/animation/Tween.h"

class WorldMode {
public:
    bool active() const { return active_; }
    // The player camera's pose at the scene's start: where a return puts it.
    void RecordCameraHome(Transform* camera);
    // The fog on (the scene's own kept for the way back); a return's sky
    // tween stops, or it would fight the browser's.
    void Enter();
    // The scene's fog back, and the sky's contrast tweened to `contrast`
    // over 2 s on `owner`.
    void Leave(SceneObject& owner, float contrast);
    // Every virtual camera off, the camera back at its recorded pose.
    void ResetPlayerCamera(Engine& engine, Transform* camera) const;

private:
    bool active_ = false;
    bool fogBeforeWorld_ = false;
    engine::Tween skyTween_;
    Vec3 cameraHomePosition_{0};
    Quat cameraHomeRotation_{1, 0, 0, 0};
    float cameraHomeFov_ = 60;
};
