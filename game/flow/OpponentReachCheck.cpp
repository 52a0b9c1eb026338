#include "game/flow/OpponentReachCheck.h"

#include <algorithm>

#include "engine/content/ContentChecks.h"
#include "game/combat/ArmController.h"
#include "game/flow/GameManager.h"
#include "game/opponents/OpponentScript.h"

namespace {
// The arm aims by a ray from the camera as long as the arm; the nearest
// limb stands about this much closer than the body's centre.
constexpr float kLimbMargin = 0.5f;

void addMisses(const GameManager& gm, const TemplateRef& level, float reach, std::vector<OpponentReachCheck::Miss>& out) {
    SceneObject* root = level.get();
    if (!root || !gm.playerCamera) return;
    const Vec3 cam = gm.playerCamera->position();
    for (OpponentScript* o : root->GetComponentsInChildren<OpponentScript>(true)) {
        float d = glm::length(o->bodyCentre() - cam);
        if (d - kLimbMargin > reach) out.push_back({root->name(), o->gameObject().path(), d, reach});
    }
}
}  // namespace

float OpponentReachCheck::shortestReach(const GameManager& gm) {
    float reach = 0;
    for (const TemplateRef& w : gm.punchesVariations) {
        SceneObject* root = w.get();
        if (!root) continue;
        for (ArmController* arm : root->GetComponentsInChildren<ArmController>(true))
            if (!arm->onlyVisuals) reach = reach > 0 ? std::min(reach, arm->maxArmLength) : arm->maxArmLength;
    }
    return reach;
}

std::vector<OpponentReachCheck::Miss> OpponentReachCheck::misses(const GameManager& gm) {
    std::vector<Miss> out;
    float reach = shortestReach(gm);
    if (reach <= 0) return out;
    for (const TemplateRef& level : gm.levels) addMisses(gm, level, reach, out);
    addMisses(gm, gm.previewLevelObj, reach, out);
    return out;
}

void OpponentReachCheck::registerCheck() {
    // The check logs errors, not warnings: --check-content fails on every
    // error logged while it loads.
    engine::ContentChecks::add("opponent reach", [](const SceneObject& root, std::vector<std::string>&) {
        const auto* gm = root.GetComponent<GameManager>();
        if (!gm) return;
        for (const Miss& m : misses(*gm))
            Log::errorf("{}: {}: {} stands {:.1f} m from the camera, beyond the shortest arm's {:.1f} m", gm->path(), m.level,
                        m.opponent, m.distance, m.reach);
    });
}
