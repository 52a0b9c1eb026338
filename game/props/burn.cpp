/*
 * A weapon-layer contact hides the intact objects, shows the flames and ends the level; other
 * contacts do nothing. Empty references in either list are skipped.
 */
#include "game/props/burn.h"

#include "engine/physics/Collision.h"
#include "game/props/LevelProps.h"

void burn::reflect(Reflector<burn>& r) { r.field("flames", &burn::flames).field("toDisable", &burn::toDisable); }

void burn::OnCollisionEnter(const Collision& c) {
    SceneObject* other = c.gameObject.get();
    if (!other || !LevelProps::OnWeaponLayer(*other)) return;
    for (auto& o : toDisable)
        if (o) o->SetActive(false);
    for (auto& o : flames)
        if (o) o->SetActive(true);
    LevelProps::EndCurrentLevel(*this);
}
