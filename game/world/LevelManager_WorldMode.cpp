/*
 * Ends a building level in two stages. EndLevel counts the win and starts the confetti, then a
 * delayed StartEndCutscene loads the cutscene level. Leaving early goes through _EndLevel instead,
 * which opens the browser without touching the count.
 */
#include "game/world/LevelManager_WorldMode.h"

#include "game/flow/GameManager.h"
#include "game/flow/SavedKeys.h"

void LevelManager_WorldMode::reflect(Reflector<LevelManager_WorldMode>& r) {
    r.base<LevelManager>()
        .field("CutsceneLevel", &LevelManager_WorldMode::CutsceneLevel)
        .method("StartEndCutscene", &LevelManager_WorldMode::StartEndCutscene)
        .method("_EndLevel", &LevelManager_WorldMode::_EndLevel);
}

void LevelManager_WorldMode::Start() {
    LevelManager::Start();
    if (GameManager* gm = GameManager::instance.get()) gm->ResetPlayerCamera();
}

void LevelManager_WorldMode::EndLevel() {
    if (ended_) {
        Log::warningf("{}: EndLevel ignored: this building has already ended", path());
        return;
    }
    // Set before any other work, so a repeated call stops at the test above; it also makes
    // leavable() false from here on.
    ended_ = true;
    int completed = PreferenceStore::GetInt(SavedKeys::completedBuildings, 0) + 1;
    // Saved before the cutscene is loaded, because the cutscene's own EndLevel reads this count to
    // choose where to go next.
    PreferenceStore::SetInt(SavedKeys::completedBuildings, completed);
    Log::infof("building level ended; completed buildings: {}", completed);
    // The same burst as a normal level's end; the congratulation comes with the cutscene.
    if (GameManager* gm = GameManager::instance.get()) {
        // Won: nothing left to leave; the cutscene follows on its own.
        if (gm->buildingBackBtn) gm->buildingBackBtn->SetActive(false);
        // Switched off first, in case confetti from an earlier burst is still active.
        if (gm->confetti) gm->confetti->SetActive(false);
        gm->_PlayConfetti();
    }
    Invoke(&LevelManager_WorldMode::StartEndCutscene, kCutsceneDelay);
}

void LevelManager_WorldMode::StartEndCutscene() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // Without a cutscene the win still stands, since EndLevel has already counted it.
    if (!CutsceneLevel) {
        Log::errorf("{}: no cutscene level; back to the browser", path());
        gm->StartWorld();
        return;
    }
    gm->StartCustomLevel(CutsceneLevel.get(), true);
}

void LevelManager_WorldMode::_EndLevel() {
    if (GameManager* gm = GameManager::instance.get()) gm->StartWorld();
}
