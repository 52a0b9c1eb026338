#include "game/flow/LevelManager.h"

#include "game/flow/GameManager.h"

void LevelManager::reflect(Reflector<LevelManager>& r) {
    r.field("totalEnemies", &LevelManager::totalEnemies)
        .field("showGround", &LevelManager::showGround)
        .method("ManageEnemies", &LevelManager::ManageEnemies)
        .method("EndLevel", &LevelManager::EndLevel);
}
KB_COMPONENT(LevelManager);

void LevelManager::Start() {
    GameManager* gm = GameManager::instance.get();
    if (!gm || !gm->ground) return;
    gm->ground->SetActive(showGround);
}

void LevelManager::ManageEnemies() {
    // Only the fall of the last one ends the level; later reports (a level
    // that went below zero) end nothing.
    int before = totalEnemies--;
    if (before == 1) EndLevel();
}

void LevelManager::EndLevel() {
    Log::info("LevelEnded");
    if (GameManager* gm = GameManager::instance.get()) gm->EndLevel(1.5f, false);
    else Log::errorf("{}: level ended without a game manager", path());
}
