/*
 * Steps one projectile at a time through hold, charge and launch. SpawnBullet parents an inert
 * copy of the template to this object and records it in currentBullet; FixedUpdate enlarges it
 * while the arm aims, then wakes its physics, pushes it and detaches it. The _fire and _rapidFire
 * flags carry the state from one physics step to the next.
 */
#include "game/combat/BulletManager.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/ArmController.h"
#include "game/combat/KillScript.h"
#include "game/combat/TimeToLive.h"

void BulletManager::reflect(Reflector<BulletManager>& r) {
    r.field("armController", &BulletManager::armController)
        .field("bulletTemplate", &BulletManager::bulletTemplate)
        .field("rapidFire", &BulletManager::rapidFire)
        .field("BulletSpeed", &BulletManager::BulletSpeed)
        .field("useGravity", &BulletManager::useGravity)
        .field("fixSize", &BulletManager::fixSize)
        .field("autoStart", &BulletManager::autoStart)
        .method("SpawnBullet", &BulletManager::SpawnBullet);
}

void BulletManager::Start() {
    // Projectiles are created with their lifetime not yet running; the
    // launch enables it.
    if (SceneObject* t = bulletTemplate.get())
        if (auto* ttl = t->GetComponent<TimeToLive>()) ttl->setEnabled(false);
    _autoStart = autoStart;
}

void BulletManager::SpawnBullet() {
    SceneObject* t = bulletTemplate.get();
    if (!t) {
        Log::errorf("{}: no bulletTemplate to spawn", path());
        return;
    }
    SceneObject* b = Instantiate(*t, &transform());
    if (!b) return;
    currentBullet = b;
    b->transform().setLocalPosition(Vec3(0));
    if (!fixSize) b->transform().setLocalScale(Vec3(1));
    b->transform().setLocalRotation(Quat(1, 0, 0, 0));
    // A held projectile neither falls nor moves on its own, and touches
    // nothing: one spawned the step after a launch sits in the path of the
    // projectile just launched (and a sticking one would stick to it).
    if (auto* rb = b->GetComponent<Rigidbody>()) {
        rb->setIsKinematic(true);
        rb->setUseGravity(false);
    }
    for (Collider* c : b->GetComponentsInChildren<Collider>()) c->setEnabled(false);
    if (auto* ttl = b->GetComponent<TimeToLive>()) ttl->setEnabled(false);
    KillScript* k = b->GetComponent<KillScript>();
    ArmController* arm = armController.get();
    if (k && arm) {
        k->audioSource = arm->opponetnAudioSource;
        k->opponentHit = arm->opponentHit;
        k->environmentAudioSource = arm->environmentAudioSource;
        k->environmentHit = arm->environmentHit;
    } else if (!k) {
        Log::errorf("{}: projectile \"{}\" carries no KillScript", path(), t->name());
    }
}

void BulletManager::FixedUpdate() {
    // Runs before the aiming test, so a projectile spawned here can be charged in this same step;
    // its growth continues from the current scaleValue, not from 0.8.
    if (_autoStart) {
        SpawnBullet();
        _autoStart = false;
    }
    ArmController* arm = armController.get();
    bool aiming = arm && arm->isFollowingMouse;

    if (aiming && _rapidFire) {
        if (!currentBullet) {
            SpawnBullet();
            scaleValue = 0.8f;
        } else if (!fixSize) {
            Transform& bt = currentBullet->transform();
            if (bt.localScale().x < 120.f) {
                // Growth slows by 0.001 a step: from scale 1 with 0.8, scale 60 is passed after 78
                // growth steps.
                bt.setLocalScale(bt.localScale() + Vec3(scaleValue));
                scaleValue -= 0.001f;
            }
        }
        _fire = true;
        // With rapidFire set this closes the gate, so the next step launches even while aiming;
        // the launch reopens it, and the step after spawns again. Otherwise the gate stays open
        // and charging goes on until aiming stops.
        _rapidFire = !rapidFire;
        return;
    }

    // Launch step.
    SceneObject* b = currentBullet.get();
    // An autoStart projectile that has not been charged stays in the hand: _fire is still false
    // and the gate open.
    if (!b || (!_fire && _rapidFire)) return;
    for (Collider* c : b->GetComponentsInChildren<Collider>()) c->setEnabled(true);
    if (auto* rb = b->GetComponent<Rigidbody>()) {
        rb->setIsKinematic(false);
        rb->setUseGravity(useGravity);
        // Force over one physics step: dv = BulletSpeed * 0.02 / mass.
        rb->AddForce(b->transform().forward() * BulletSpeed, ForceMode::Force);
    }
    if (auto* ttl = b->GetComponent<TimeToLive>()) ttl->setEnabled(true);
    // A brief tap still launches at full minimum size: scale 1.8 becomes 60, while 75 is kept. Set
    // before detaching, while the scale is still relative to the spawner.
    if (!fixSize && b->transform().localScale().x < 60.f) b->transform().setLocalScale(Vec3(60));
    b->transform().SetParent(nullptr, true);
    currentBullet = nullptr;
    _fire = false;
    _rapidFire = true;
    _autoStart = autoStart;
}
