#include "game/props/ExplosionBlast.h"

#include "engine/physics/Rigidbody.h"
#include "game/props/Bomb.h"
#include "game/opponents/OpponentScript.h"
#include "game/props/LevelProps.h"

void ExplosionBlast::reflect(Reflector<ExplosionBlast>& r) {
    r.field("radius", &ExplosionBlast::radius)
        .field("force", &ExplosionBlast::force)
        .field("breakApart", &ExplosionBlast::breakApart)
        .field("shockSeconds", &ExplosionBlast::shockSeconds)
        .field("shockForce", &ExplosionBlast::shockForce)
        .field("hide", &ExplosionBlast::hide);
}

void ExplosionBlast::OnEnable() {
    for (auto& h : hide)
        if (h) h->SetActive(false);
    const Vec3 c = transform().position();
    // Outward and a little upward, so the bodies lift off the floor, and
    // never toward the player: what flies at the camera leaves the screen
    // and knocks bystanders out of reach.
    auto away = [&](const Vec3& p) {
        Vec3 d = p - c;
        d.y = std::max(d.y, 0.f) + 0.6f;
        d.z = std::max(d.z, 0.f);
        return glm::normalize(d);
    };
    SceneObject& level = transform().root()->gameObject();
    for (OpponentScript* o : level.GetComponentsInChildren<OpponentScript>()) {
        Vec3 p = o->bodyCentre();
        if (glm::distance(p, c) > radius) continue;
        LevelProps::KillOpponent(*o, away(p), force);
        if (breakApart) o->BreakRagDoll();
        if (shockSeconds > 0) o->StartCoroutine(o->ShakeFor(away(p), shockForce, shockSeconds));
    }
    for (Rigidbody* rb : level.GetComponentsInChildren<Rigidbody>()) {
        if (rb->isKinematic() || rb->gameObject().GetComponentInParent<OpponentScript>()) continue;
        Vec3 p = rb->worldCenterOfMass();
        if (glm::distance(p, c) > radius) continue;
        rb->AddForce(away(p) * (force * 0.004f), ForceMode::VelocityChange);
    }
    // Loose bombs in reach go off too (a chain); strapped ones stay duds.
    for (Bomb* b : level.GetComponentsInChildren<Bomb>()) {
        SceneObject* e = b->explosionObj.get();
        if (!e || e->activeSelf() || b->gameObject().GetComponentInParent<OpponentScript>()) continue;
        if (glm::distance(b->transform().position(), c) <= radius) b->Fire();
    }
}
