#include "game/flow/LevelManager.h"

#include <cmath>

#include "game/combat/ArmController.h"
#include "game/flow/GameState.h"
#include "game/opponents/OpponentScript.h"

void LevelManager::reflect(Reflector<LevelManager>& r) {
    r.field("totalEnemies", &LevelManager::totalEnemies)
        .field("showGround", &LevelManager::showGround)
        .field("playAreaDepth", &LevelManager::playAreaDepth)
        .field("playAreaRadius", &LevelManager::playAreaRadius)
        .method("ManageEnemies", &LevelManager::ManageEnemies)
        .method("EndLevel", &LevelManager::EndLevel);
}

void LevelManager::Begin(const LevelStart& start) {
    start_ = start;
    SetArm(start.arm.get());
}

// A visual-only arm strikes nothing: its reach is not the player's.
void LevelManager::SetArm(ArmController* arm) { start_.arm = arm && !arm->onlyVisuals ? arm : nullptr; }

void LevelManager::Awake() { GameState::of(engine()).opponentDown.add(this, &LevelManager::OnOpponentDown); }

void LevelManager::OnDestroy() { GameState::of(engine()).opponentDown.remove(this, &LevelManager::OnOpponentDown); }

void LevelManager::OnOpponentDown(OpponentScript& o) {
    // Only this level's own opponents (the nearest level above them).
    if (o.GetComponentInParent<LevelManager>() == this) ManageEnemies();
}

void LevelManager::Start() {
    if (start_.ground) start_.ground->SetActive(showGround);
}

void LevelManager::FixedUpdate() {
    if (Time::fixedTime() < nextAreaCheck_) return;
    nextAreaCheck_ = Time::fixedTime() + 0.25;
    const Vec3 origin = transform().position();
    // Only a body that fell off the world or was flung off the floor is out:
    // one merely beyond the arm's reach still stands to be hit (every level
    // keeps its opponents within the shortest arm, a content check).
    for (const Ref<OpponentScript>& r : opponents()) {
        OpponentScript* o = r.get();
        // What a walk of the active hierarchy would find: live, active, not leaving.
        if (!o || o->isPendingDestroy() || !o->gameObject().activeInHierarchy() || o->isDead) continue;
        const Vec3 p = o->bodyCentre();
        const Vec3 d = p - origin;
        bool out = !std::isfinite(p.x + p.y + p.z) || p.y < origin.y - playAreaDepth ||
                   d.x * d.x + d.z * d.z > playAreaRadius * playAreaRadius;
        if (!out) continue;
        Log::infof("{}: left the play area at ({:.1f}, {:.1f}, {:.1f}); counted as down", o->path(), p.x, p.y, p.z);
        o->MarkDead();
    }
}

const std::vector<Ref<OpponentScript>>& LevelManager::opponents() {
    if (uint64_t epoch = Transform::hierarchyEpoch(); epoch != opponentsEpoch_) {
        opponentsEpoch_ = epoch;
        opponents_.clear();
        for (OpponentScript* o : GetComponentsInChildren<OpponentScript>(true)) opponents_.emplace_back(o);
    }
    return opponents_;
}

void LevelManager::ManageEnemies() {
    // Only the fall of the last one ends the level; later reports (a level
    // that went below zero) end nothing.
    int before = totalEnemies--;
    if (before == 1) EndLevel();
}

void LevelManager::EndLevel() {
    Log::info("LevelEnded");
    GameState& state = GameState::of(engine());
    if (state.levelCleared.empty()) Log::errorf("{}: level ended without a game manager", path());
    else state.levelCleared.raise(*this);
}
