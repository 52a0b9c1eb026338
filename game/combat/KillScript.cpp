/*
 * Funnels solid contacts and trigger entries into KillFunction, which can stick the object to what
 * it touched, plays the impact sound, then knocks over an opponent or fires a prop.
 */
#include "game/combat/KillScript.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Weapons.h"
#include "game/opponents/OpponentScript.h"

void KillScript::reflect(Reflector<KillScript>& r) {
    r.field("punchForce", &KillScript::punchForce)
        .field("forceMultiplier", &KillScript::forceMultiplier)
        .field("cooldownTime", &KillScript::cooldownTime)
        .field("audioSource", &KillScript::audioSource)
        .field("environmentAudioSource", &KillScript::environmentAudioSource)
        .field("opponentHit", &KillScript::opponentHit)
        .field("environmentHit", &KillScript::environmentHit)
        .field("shouldStick", &KillScript::shouldStick);
}

void KillScript::Start() { lastHitTime = -cooldownTime; }

void KillScript::OnCollisionEnter(const Collision& c) {
    // KillFunction takes a reference, so a contact whose object reads null is dropped here.
    if (SceneObject* other = c.gameObject.get()) KillFunction(*other);
}

void KillScript::OnTriggerEnter(Collider& other) { KillFunction(other.gameObject()); }

void KillScript::KillFunction(SceneObject& other) {
    Log::info("collided with: " + other.name());
    if (shouldStick) {
        transform().SetParent(&other.transform(), true);
        // A kinematic body stays where its new parent carries it, and with the collider off it
        // reports no further contacts through that collider.
        if (auto* rb = GetComponent<Rigidbody>()) rb->setIsKinematic(true);
        if (auto* col = GetComponentInChildren<Collider>()) col->setEnabled(false);
    }
    if (AudioSource* s = environmentAudioSource.get()) {
        s->clip = environmentHit;
        s->Play();
    }
    // Searches up through the parents, so a touched limb finds the opponent it belongs to. A
    // Weapons prop must sit on the touched object itself, and is tried only when no opponent was
    // found.
    if (OpponentScript* o = other.GetComponentInParent<OpponentScript>()) {
        o->ActivateRagdoll(transform().forward(), punchForce * forceMultiplier);
        // Projectile kills count even for dontAddKillCount opponents.
        o->MarkDead();
        if (AudioSource* s = audioSource.get()) {
            s->clip = opponentHit;
            s->Play();
        }
    } else if (Weapons* w = other.GetComponent<Weapons>()) {
        w->Fire();
    }
}
