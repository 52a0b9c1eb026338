/*
 * Passes the outcome of a prop on to the level in play or to an opponent, keeping no state of its
 * own.
 */
#include "game/props/LevelProps.h"

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/opponents/OpponentScript.h"

void LevelProps::EndCurrentLevel(const Component& from) {
    GameManager* gm = GameManager::instance.get();
    // A missing manager and a manager without a level both end in the warning below.
    LevelManager* lvl = gm ? gm->currentLevel.get() : nullptr;
    if (!lvl) {
        Log::warningf("{}: no level in play to end", from.path());
        return;
    }
    lvl->EndLevel();
}

void LevelProps::KillOpponent(OpponentScript& o, const Vec3& direction, float force) {
    o.ActivateRagdoll(direction, force);
    o.MarkDead();
}
