#include "game/flow/LevelManager.h"

#include <cmath>

#include "game/combat/ArmController.h"
#include "game/flow/GameManager.h"
#include "game/opponents/OpponentScript.h"
#include "game/unlockables/WeaponData.h"

void LevelManager::reflect(Reflector<LevelManager>& r) {
    r.field("totalEnemies", &LevelManager::totalEnemies)
        .field("showGround", &LevelManager::showGround)
        .field("playAreaDepth", &LevelManager::playAreaDepth)
        .field("playAreaRadius", &LevelManager::playAreaRadius)
        .method("ManageEnemies", &LevelManager::ManageEnemies)
        .method("EndLevel", &LevelManager::EndLevel);
}

void LevelManager::Start() {
    GameManager* gm = GameManager::instance.get();
    if (!gm || !gm->ground) return;
    gm->ground->SetActive(showGround);
}

void LevelManager::FixedUpdate() {
    if (Time::fixedTime() < nextAreaCheck_) return;
    nextAreaCheck_ = Time::fixedTime() + 0.25;
    const Vec3 origin = transform().position();
    // An arm aims by a ray from the camera as long as the arm: a body
    // farther from the camera than that can never be struck by it.
    GameManager* gm = GameManager::instance.get();
    const ArmController* arm = nullptr;
    if (SceneObject* w = gm && gm->currentPunch ? gm->currentPunch.get() : nullptr)
        if (WeaponData* data = w->GetComponent<WeaponData>(); data && data->controller && !data->controller->onlyVisuals)
            arm = data->controller.get();
    const Transform* cam = gm ? gm->playerCamera.get() : nullptr;
    for (OpponentScript* o : GetComponentsInChildren<OpponentScript>()) {
        if (o->isDead) continue;
        const Vec3 p = o->bodyCentre();
        const Vec3 d = p - origin;
        bool out = !std::isfinite(p.x + p.y + p.z) || p.y < origin.y - playAreaDepth ||
                   d.x * d.x + d.z * d.z > playAreaRadius * playAreaRadius;
        // Half a metre: the nearest limb is that much closer than the centre.
        if (arm && cam) out = out || glm::length(p - cam->position()) > arm->maxArmLength + 0.5f;
        if (!out) continue;
        Log::infof("{}: left the play area at ({:.1f}, {:.1f}, {:.1f}); counted as down", o->path(), p.x, p.y, p.z);
        o->isDead = true;
        ManageEnemies();
    }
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
