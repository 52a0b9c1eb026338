/*
 * Plays the cutscene as one timed coroutine and then decides where the game goes. Start switches
 * the cameras off, NextCamera switches them on in list order, and EndLevel compares the saved
 * building counts.
 */
#include "game/world/LevelManager_LvlCutscene.h"

#include "engine/render/VirtualCamera.h"
#include "game/flow/GameManager.h"
#include "game/flow/SavedKeys.h"

void LevelManager_LvlCutscene::reflect(Reflector<LevelManager_LvlCutscene>& r) {
    r.base<LevelManager>()
        .field("congratulationUI", &LevelManager_LvlCutscene::congratulationUI)
        .field("otherCameras", &LevelManager_LvlCutscene::otherCameras);
}

void LevelManager_LvlCutscene::Start() {
    LevelManager::Start();
    if (congratulationUI) congratulationUI->SetActive(false);
    if (otherCameras.empty()) {
        // Nothing to show: straight on to where the cutscene leads.
        Log::errorf("{}: the cutscene has no cameras", path());
        EndLevel();
        return;
    }
    // Needed before the coroutine starts, which compares each shot with it to time the
    // congratulation.
    lastCam = otherCameras.back();
    for (const auto& c : otherCameras)
        if (c) c->gameObject().SetActive(false);
    if (!camCoroutine) camCoroutine = StartCoroutine(NextCamera());
}

Routine LevelManager_LvlCutscene::NextCamera() {
    for (size_t i = 0; i < otherCameras.size(); ++i) {
        VirtualCamera* c = otherCameras[i].get();
        if (c) c->gameObject().SetActive(true);  // earlier shots stay active
        if (congratulationUI) congratulationUI->SetActive(c && c == lastCam.get());
        // An empty entry still uses up its shot time. Three entries last 3 x 2.1 + 0.5 = 6.8
        // seconds in all.
        co_await WaitForSeconds{kShotSeconds};
    }
    co_await WaitForSeconds{kTailSeconds};
    camCoroutine = {};
    EndLevel();
}

void LevelManager_LvlCutscene::EndLevel() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    int completed = PreferenceStore::GetInt(SavedKeys::completedBuildings, 0);
    int available = PreferenceStore::GetInt(SavedKeys::availableBuildings, 0);
    // Strictly greater: 3 completed of 3 available returns to the browser, 4 of 3 leaves world
    // mode.
    if (completed > available) gm->CloseWorld();
    else gm->StartWorld();
}
