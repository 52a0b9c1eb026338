#pragma once
#include <vector>

#include "game/flow/LevelManager.h"

namespace engine {
class VirtualCamera;
}

// The cutscene after a building level: its cameras go live one after
// another, the congratulation shows on the last one, then the game returns
// to the browser, or to the normal game once more buildings are completed
// than are available.
class LevelManager_LvlCutscene : public LevelManager {
public:
    static void reflect(Reflector<LevelManager_LvlCutscene>& r);

    static constexpr double kShotSeconds = 2.1;  // each camera's shot
    static constexpr double kTailSeconds = 0.5;  // after the last shot

    Ref<SceneObject> congratulationUI;
    Ref<VirtualCamera> lastCam;               // the last of otherCameras, taken at set-up
    std::vector<Ref<VirtualCamera>> otherCameras;  // in showing order; must not be empty
    Coroutine camCoroutine;

    void Start() override;
    Routine NextCamera();
    void EndLevel() override;
};
