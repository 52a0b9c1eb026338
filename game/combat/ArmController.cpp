/*
 * Drives one stroke of the arm: Press starts aiming, FollowMouse eases targetPosition towards what
 * the pointer's ray meets, Release starts the stretch, and after a pause the arm shrinks back to
 * its starting pose. The flags isFollowingMouse, isExtending and isRetracting select the work
 * Update does, and targetPosition links aiming to stretching. Contacts go through HandleHit, which
 * knocks opponents down or fires props. Grabbing weapons instead attach a body to a drag joint
 * while aiming and throw it when the arm begins to shrink. In preview mode delayed calls stand in
 * for the pointer.
 */
#include "game/combat/ArmController.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/combat/CameraShake.h"
#include "game/combat/DragJoint.h"
#include "game/combat/Weapons.h"
#include "game/opponents/ExpressionsManager.h"
#include "game/opponents/OpponentScript.h"


namespace {

// Squared length below which the aimed point counts as not set.
constexpr float kUnsetSqr = 9.9999994e-11f;
// Never scale a collider to 0 (Bullet's AABB turns NaN): 1 mm of stretch.
constexpr float kMinScale = 0.001f;

// Share of the remaining way to cover this frame: a rate of 10 at 0.02 s gives 0.2. The clamp
// makes a long frame land on the goal instead of overshooting it.
float factor(float rate) { return Mathf::Clamp01(rate * Time::deltaTime()); }

Vec3 normalizedOrZero(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}

// A zero direction has no rotation to look along, so it yields the identity.
Quat lookAlong(const Vec3& d) {
    Vec3 n = normalizedOrZero(d);
    if (n == Vec3(0)) return Quat(1, 0, 0, 0);
    return Mathf::LookRotation(n, Vec3(0, 1, 0));
}

// Angle in degrees; nearly equal rotations count as 0 apart.
float angleBetween(const Quat& a, const Quat& b) {
    float d = std::fabs(glm::dot(a, b));
    // The cut-off lies at about 0.16 degrees, above the 0.1 degrees RetractArm asks for, so in
    // effect that test passes as soon as this returns 0.
    if (d > 0.999999f) return 0.f;
    return 2.f * std::acos(std::min(d, 1.f)) * Mathf::Rad2Deg;
}

// Normalised linear interpolation along the shorter way.
Quat nlerp(const Quat& a, const Quat& b, float t) {
    // A quaternion and its negative are the same rotation; flipping one when the dot product is
    // negative avoids turning the long way round.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat q(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(q);
}

}  // namespace

void ArmController::reflect(Reflector<ArmController>& r) {
    r.field("extendSpeed", &ArmController::extendSpeed)
        .field("retractSpeed", &ArmController::retractSpeed)
        .field("maxArmLength", &ArmController::maxArmLength)
        .field("lengthVar", &ArmController::lengthVar)
        .field("rotationResetDelay", &ArmController::rotationResetDelay)
        .field("shakeIntensity", &ArmController::shakeIntensity)
        .field("weaponAnimator", &ArmController::weaponAnimator)
        .field("crosshair", &ArmController::crosshair)
        .field("touchAimLift", &ArmController::touchAimLift)
        .field("targetLayerMask", &ArmController::targetLayerMask)
        .field("isExtending", &ArmController::isExtending)
        .field("isRetracting", &ArmController::isRetracting)
        .field("isFollowingMouse", &ArmController::isFollowingMouse)
        .field("stayTime", &ArmController::stayTime)
        .field("camShakeDuration", &ArmController::camShakeDuration)
        .field("camShakeMagnitude", &ArmController::camShakeMagnitude)
        .field("punchForce", &ArmController::punchForce)
        .field("forceMultiplier", &ArmController::forceMultiplier)
        .field("knockLift", &ArmController::knockLift)
        .field("cooldownTime", &ArmController::cooldownTime)
        .field("isContinuousBeam", &ArmController::isContinuousBeam)
        .field("beamAudioSource", &ArmController::beamAudioSource)
        .field("shootSound", &ArmController::shootSound)
        .field("playOnMouseUp", &ArmController::playOnMouseUp)
        .field("playOnMouseDown", &ArmController::playOnMouseDown)
        .field("eatSound", &ArmController::eatSound)
        .field("environmentHit", &ArmController::environmentHit)
        .field("opponentHit", &ArmController::opponentHit)
        .field("ShootAudioSource", &ArmController::ShootAudioSource)
        .field("opponetnAudioSource", &ArmController::opponetnAudioSource)
        .field("environmentAudioSource", &ArmController::environmentAudioSource)
        .field("panicSounds", &ArmController::panicSounds)
        .field("PanicAudioSource", &ArmController::PanicAudioSource)
        .field("previewMode", &ArmController::previewMode)
        .field("simulatePunchDown", &ArmController::simulatePunchDown)
        .field("grabAttack", &ArmController::grabAttack)
        .field("attachToCenterOfMass", &ArmController::attachToCenterOfMass)
        .field("grabDistance", &ArmController::grabDistance)
        .field("pullTowards", &ArmController::pullTowards)
        .field("eatPerson", &ArmController::eatPerson)
        .field("pullSpeed", &ArmController::pullSpeed)
        .field("pullParent", &ArmController::pullParent)
        .field("onlyVisuals", &ArmController::onlyVisuals)
        .field("orignalArm", &ArmController::orignalArm)
        .field("followSpeed", &ArmController::followSpeed)
        .field("hitEffect", &ArmController::hitEffect)
        .method("Fire", &ArmController::Fire)
        .method("RepeatAutoPunch", &ArmController::RepeatAutoPunch)
        .method("Retraction", &ArmController::Retraction)
        .method("ResetRetract", &ArmController::ResetRetract)
        .method("ChangeMaterialValues", &ArmController::ChangeMaterialValues);
}

// ---------------------------------------------------------------------------
// Set-up and the frame update

void ArmController::Start() {
    // The rest pose has to be read before any stroke: stretching divides by initialScale.z, and
    // RetractArm returns to both values. The rotation is kept in world space.
    initialScale = transform().localScale();
    initialRotation = transform().rotation();
    // The working copy of the reach: Retraction shortens it during a pull and Press restores it,
    // while maxArmLength keeps the configured value.
    _maxArmLength = maxArmLength;

    if (playerCamera) _cam = playerCamera->GetComponent<Camera>();
    if (!_cam) Log::errorf("{}: no player camera with a Camera on the game manager; the arm cannot aim", path());

    if (crosshair) crosshair->SetActive(false);
    // Lets a hit through from the very start: with a cooldown of 0.5 at time 0 the elapsed time is
    // 0 - (-0.5) = 0.5, which is not below the cooldown.
    lastHitTime = -cooldownTime;
    if (beamAudioSource) beamAudioSource->gameObject().SetActive(false);
    if (PanicAudioSource) PanicAudioSource->gameObject().SetActive(false);
    // A demonstration weapon presses by itself on its first frame.
    simulatePunchDown = previewMode;
}

void ArmController::Update() {
    // A press that lands on a button belongs to the UI, not to the arm.
    bool uiPress = EventSystem::PressStartedOverUI();
    bool simulatedDown = simulatePunchDown;
    if ((Input::GetMouseButtonDown(0) && !previewMode && !uiPress) || simulatedDown) Press(simulatedDown);

    bool simulatedUp = simulatePunchUp;
    // Once EatPerson has ended the stroke, lifting the finger must not run Release as well, or the
    // fire trigger and sound would come a second time. Simulated releases skip these conditions.
    if ((Input::GetMouseButtonUp(0) && !eatPerson && !previewMode && !uiPress) || simulatedUp) Release(simulatedUp);

    if (isFollowingMouse) FollowMouse();
    if (isExtending) ExtendArm();
    else if (isRetracting) RetractArm();
    if (isFollowingMouse || isExtending) UpdateCrosshair();
    if (_pulling) Retraction();
    // eatPerson stays set until the next press, so a raised retractAll ends a stroke once and not
    // on every frame.
    if (retractAll && !eatPerson) EatPerson();
}

void ArmController::Press(bool simulated) {
    isFollowingMouse = true;
    if (crosshair) crosshair->SetActive(true);
    isExtending = false;
    isRetracting = false;
    eatPerson = false;
    // Zero stands for no aim yet, so the first point found after a press is taken at once instead
    // of being eased in from the last stroke's target.
    targetPosition = Vec3(0);
    SetLocalScaleSafe(initialScale);
    _maxArmLength = maxArmLength;
    // A press during the pause after a stretch has to cancel the waiting routine, or it would
    // switch isRetracting on in the middle of the new stroke.
    if (stayCoroutine) {
        Log::info("StoppingCorotine");
        StopCoroutine(stayCoroutine);  // the handle is kept: stopping a finished routine again does nothing
    }
    if (playerCamera) cameraShake = playerCamera->GetComponent<CameraShake>();
    // The first contact of a stroke is never held back by the last stroke.
    lastHitTime = -cooldownTime;
    if (shootSound && playOnMouseDown) PlayOn(ShootAudioSource, shootSound);
    // Demonstration strokes keep themselves going: this press books Fire after 1 s, Fire raises
    // the simulated release, and Release books the next press 2 s later, so a stroke starts
    // roughly every 3 seconds.
    if (simulated) {
        simulatePunchDown = false;
        followTarget = true;
        Invoke(&ArmController::Fire, 1.f);
    }
}

void ArmController::Release(bool simulated) {
    isFollowingMouse = false;
    isExtending = true;
    isRetracting = false;
    if (weaponAnimator) weaponAnimator->SetTrigger("Fire");
    // The delay before the arm turns back is counted afresh for each stroke, and only while the
    // arm shrinks.
    rotationResetTimer = 0;
    if (shootSound && playOnMouseUp) PlayOn(ShootAudioSource, shootSound);
    if (simulated) {
        simulatePunchUp = false;
        followTarget = false;
        if (previewMode) Invoke(&ArmController::RepeatAutoPunch, 2.f);
    }
}

void ArmController::Fire() { simulatePunchUp = true; }
void ArmController::RepeatAutoPunch() { simulatePunchDown = true; }
void ArmController::ResetRetract() { retractAll = false; }

// ---------------------------------------------------------------------------
// Aim

bool ArmController::hasTarget() const { return glm::dot(targetPosition, targetPosition) >= kUnsetSqr; }

void ArmController::FollowMouse() {
    if (!_cam) return;
    Vec3 screen = Input::mousePosition();
    // During a simulated press the pointer is the mousePosition object, whose position is read as
    // a screen point; real input is ignored.
    if (followTarget) {
        if (mousePosition) screen = mousePosition->position();
    } else if (Input::touchCount() > 0 && !Input::GetTouch(0).fromMouse) {
        // A finger hides what is under it: a touch aims (and shows its
        // crosshair) a little above the fingertip.
        screen.y += touchAimLift * float(Screen::height());
    }
    Ray ray = _cam->ScreenPointToRay(screen);

    // Three cases: the first point of a stroke is taken as it is, a visual copy then takes over
    // the target of orignalArm, and otherwise the target eases towards the new point at
    // followSpeed.
    auto approach = [this](const Vec3& p) {
        if (!hasTarget()) targetPosition = p;
        else if (onlyVisuals && orignalArm) targetPosition = orignalArm->targetPosition;
        else targetPosition = Mathf::Lerp(targetPosition, p, factor(followSpeed));
    };

    RaycastHit hit;
    bool didHit = Physics::Raycast(ray, hit, _maxArmLength, targetLayerMask);
    if (didHit) {
        approach(hit.point);
    } else if (playerCamera) {
        // Empty sky: aim at a plane _maxArmLength ahead of the camera.
        Transform& cam = playerCamera->transform();
        Vec3 n = normalizedOrZero(cam.forward());
        Vec3 planePoint = cam.position() + n * _maxArmLength;
        float denom = glm::dot(ray.direction, n);
        if (std::fabs(denom) > 1e-6f) {
            // The aim lies on a flat plane, not on a sphere: with a reach of 10, a ray 60 degrees
            // off the camera's forward has denom 0.5 and meets the plane at t = 20. ExtendArm cuts
            // the stretch to the reach later.
            float t = glm::dot(planePoint - ray.origin, n) / denom;
            // A plane behind the ray, like a ray parallel to it, leaves the target of the previous
            // frame in place.
            if (t > 0) {
                // A carried body stays at the depth it was grabbed at when the ray meets nothing,
                // instead of being aimed out at the far plane.
                float d = (!pullTowards && _grabbing) ? grabDistance : t;
                approach(ray.GetPoint(d));
            }
        }
    }

    Quat rot = lookAlong(targetPosition - transform().position());

    if (isContinuousBeam) Beam();

    if (grabAttack) {
        // Tries to grab on each aiming frame until a rigid body is under the pointer; Grab returns
        // early without one. After that only the joint moves, and the body follows it. A visual
        // copy keeps trying because it never holds a body itself.
        if (!_grabbing || onlyVisuals) {
            grabDistance = didHit ? hit.distance : 0.f;
            Rigidbody* body = didHit ? hit.rigidbody.get() : nullptr;
            SceneObject* hitObject = didHit && hit.collider ? &hit.collider->gameObject() : nullptr;
            Grab(body, hitObject, didHit ? hit.point : Vec3(0));
        } else if (externalJoint) {
            Transform& drag = externalJoint->transform();
            drag.setPosition(Mathf::Lerp(drag.position(), ray.GetPoint(grabDistance), factor(followSpeed)));
        }
    }

    // The jitter goes on a rotation computed anew from the target each frame, so it does not add
    // up over time, and targetPosition stays steady.
    ApplyShakeEffect(rot);
    transform().setRotation(rot);
}

void ArmController::ApplyShakeEffect(Quat& rotation) {
    float x = Random::Range(-shakeIntensity, shakeIntensity);
    float y = Random::Range(-shakeIntensity, shakeIntensity);
    float z = Random::Range(-shakeIntensity, shakeIntensity);
    rotation = rotation * Mathf::Euler(Vec3(x, y, z));
}

void ArmController::UpdateCrosshair() {
    if (crosshair) crosshair->transform().setPosition(targetPosition);
}

// ---------------------------------------------------------------------------
// Stretch, hold, shrink

void ArmController::SetLocalScaleSafe(const Vec3& s) {
    // The sign survives, so a mirrored axis stays mirrored: -0.0004 becomes -0.001, and exactly 0
    // becomes 0.001.
    Vec3 v = s;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(v[i]) < kMinScale) v[i] = v[i] < 0 ? -kMinScale : kMinScale;
    transform().setLocalScale(v);
}

void ArmController::ExtendArm() {
    Vec3 d = targetPosition - transform().position();
    float len = glm::length(d);
    // A target beyond the reach is pulled in along the same direction, so the arm still points at
    // it but stops short.
    if (len > _maxArmLength) {
        d = d / len * _maxArmLength;
        len = _maxArmLength;
    }
    transform().setRotation(lookAlong(d));
    // Only z stretches. A length of 6 with a starting z of 2 and lengthVar 0.5 gives a z scale of
    // 6 / 2 * 0.5 = 1.5.
    Vec3 target(initialScale.x, initialScale.y, len / initialScale.z * lengthVar);
    Vec3 scale = Mathf::Lerp(transform().localScale(), target, factor(extendSpeed));
    SetLocalScaleSafe(scale);

    // Easing covers a share of the rest each frame and may never arrive exactly, so within 0.1
    // counts as stretched. A pull ends the stretch at once, since its arm has already drawn the
    // body in.
    if (glm::distance(transform().localScale(), target) < 0.1f || _pulling) {
        isExtending = false;
        _pulling = false;
        // The held body comes off the joint here, but the throw waits until stayTime is over and
        // GrabRelease runs.
        if (externalJoint) externalJoint->setConnectedBody(nullptr);
        stayCoroutine = StartCoroutine(_StartRetracting());
        if (crosshair) crosshair->SetActive(false);
    }
    if (isContinuousBeam && beamAudioSource) beamAudioSource->gameObject().SetActive(false);
    if (grabAttack && PanicAudioSource) PanicAudioSource->gameObject().SetActive(false);
}

// Keeps the arm stretched for stayTime before it may shrink. Contacts still count during this
// pause, because HandleHit refuses them only once isRetracting is set.
Routine ArmController::_StartRetracting() {
    co_await WaitForSeconds{stayTime};
    // The wait is over, so no pause is left for a later press to cancel.
    stayCoroutine = {};
    isRetracting = true;
}

void ArmController::RetractArm() {
    SetLocalScaleSafe(Mathf::Lerp(transform().localScale(), initialScale, factor(retractSpeed)));
    // The arm shrinks first and keeps its direction; the turn back starts after
    // rotationResetDelay.
    if (rotationResetTimer >= rotationResetDelay)
        transform().setRotation(nlerp(transform().rotation(), initialRotation, factor(retractSpeed)));
    else
        rotationResetTimer += Time::deltaTime();

    // Both scale and rotation must be back, so the stroke, and with it the refusal of hits, can
    // outlast the shrinking by the time of the turn.
    if (glm::distance(transform().localScale(), initialScale) < 0.1f &&
        angleBetween(transform().rotation(), initialRotation) < 0.1f)
        isRetracting = false;

    // Runs on each shrinking frame, but GrabRelease forgets its opponent after the first, so the
    // throw happens once.
    if (grabAttack) GrabRelease();
}

void ArmController::Retraction() {
    grabDistance = Mathf::Lerp(grabDistance, 3.f, factor(pullSpeed));
    _maxArmLength = Mathf::Lerp(_maxArmLength, 3.f, factor(pullSpeed));
}

// Ends the stroke as a release would, but without the fire trigger or sound. eatPerson has to last
// until GrabRelease, which breaks the ragdoll because of it.
void ArmController::EatPerson() {
    Log::info("Ate persson");
    isFollowingMouse = false;
    rotationResetTimer = 0;
    eatPerson = true;
    isExtending = true;
    isRetracting = false;
    // retractAll is lowered shortly afterwards; left up, it would end the next stroke too, because
    // Press clears eatPerson.
    Invoke(&ArmController::ResetRetract, 0.2f);
}

// ---------------------------------------------------------------------------
// Effects: hits, grab, beam

void ArmController::OnCollisionEnter(const Collision& c) {
    SceneObject* other = c.gameObject.get();
    if (!other) return;
    // Without contact points the hit effect is placed at the object's own position.
    if (c.contacts.empty()) HandleHit(*other);
    else HandleHit(*other, &c.contacts.front().point);
}

void ArmController::OnTriggerEnter(Collider& other) {
    // Two triggers overlapping is not a blow; only solid colliders count.
    if (other.isTrigger()) return;
    Rigidbody* body = other.attachedRigidbody();
    // The object that owns the rigid body stands for the whole, so a child collider of a compound
    // prop still leads to the component on its body.
    HandleHit(body ? body->gameObject() : other.gameObject());
}

void ArmController::HandleHit(SceneObject& other, const Vec3* point) {
    if (onlyVisuals) return;
    // A stroke can touch many colliders at once; the cooldown lets one through and drops the rest.
    // On its way back the arm hits nothing.
    if (float(Time::time()) - lastHitTime < cooldownTime || isRetracting) return;

    // Shake, haptics and the impact sound come with any accepted contact, scenery included, before
    // it is known what was struck. cameraShake is fetched by Press.
    if (cameraShake) {
        StartCoroutine(cameraShake->Shake(camShakeDuration, camShakeMagnitude));
        Haptics::Pop();
        PlayOn(environmentAudioSource, environmentHit);
    }
    // The search goes up through the parents because the collider struck is often a limb beneath
    // the opponent.
    if (OpponentScript* o = other.GetComponentInParent<OpponentScript>()) {
        o->ActivateRagdoll(knockDirection(), punchForce * forceMultiplier);
        if (!o->dontAddKillCount) o->MarkDead();
        PlayOn(opponetnAudioSource, opponentHit);
    } else if (Weapons* w = other.GetComponent<Weapons>()) {
        w->Fire();
    }
    // Floors never start the cooldown.
    if (!other.CompareTag("Ground")) {
        lastHitTime = float(Time::time());
        if (ParticleSystem* fx = hitEffect.get()) {
            fx->transform().setPosition(point ? *point : other.transform().position());
            fx->Play();
        }
    }
}

// The joint is made on the first grab and reused afterwards, so later grabs only move it and
// attach another body.
SceneObject* ArmController::EnsureDragJoint() {
    if (externalJoint) return &externalJoint->gameObject();
    Transform* parent = pullParent ? &pullParent->transform() : transform().root();
    externalJoint = DragJoint::Create(engine(), name() + " DragJoint", parent);
    return &externalJoint->gameObject();
}

void ArmController::Grab(Rigidbody* body, SceneObject* hitObject, const Vec3& hitPoint) {
    // Scenery without a rigid body cannot be held: _grabbing stays false and FollowMouse tries
    // again next frame.
    if (!body) return;
    if (!onlyVisuals) {
        _opponent = hitObject ? hitObject->GetComponentInParent<OpponentScript>() : nullptr;
        if (OpponentScript* o = _opponent.get()) {
            // No force here: the opponent only goes limp so it can be carried, and the push comes
            // in GrabRelease.
            o->ActivateRagdoll(transform().forward(), 0.f);
            // The root body turns kinematic in a ragdoll: hold the limb
            // nearest to the hit instead, so the body follows the pointer.
            if (body == o->characterRigidbody.get()) {
                // If no other limb exists, body stays the root body and that is what gets held.
                float best = 1e30f;
                for (auto& limb : o->ragdollRigidbodies) {
                    Rigidbody* rb = limb.get();
                    if (!rb || rb == o->characterRigidbody.get()) continue;
                    float dd = glm::distance(rb->position(), hitPoint);
                    if (dd < best) best = dd, body = rb;
                }
            }
            if (ExpressionsManager* e = o->expressionsManager.get()) e->SetExpression(e->painExpressions);
            if (PanicAudioSource && !panicSounds.empty()) {
                PanicAudioSource->clip = panicSounds[size_t(Random::Range(0, int(panicSounds.size())))];
                PanicAudioSource->gameObject().SetActive(true);  // plays on enable
            }
        }
        SceneObject* drag = EnsureDragJoint();
        // The joint must be in place before the anchor is worked out, since the anchor is in the
        // joint's local space. A zero anchor means the hit point itself.
        drag->transform().setPosition(hitPoint);
        Vec3 anchor(0);
        if (attachToCenterOfMass) {
            Vec3 world = transform().rotation() * body->centerOfMass() + body->position();
            anchor = drag->transform().InverseTransformPoint(world);
        }
        externalJoint->setAnchor(anchor);
        PlayOn(opponetnAudioSource, opponentHit);
        externalJoint->setConnectedBody(body);
    }
    // Set for visual copies too, which pass through here without touching the opponent or the
    // joint.
    _grabbing = true;
    if (pullTowards) {
        _pulling = true;
        isExtending = false;
    }
}

// The lift tilts the blow without making it stronger, as the sum is normalised: forward (0, 0, 1)
// with a lift of 1 gives about (0, 0.71, 0.71). If the two cancel out, plain forward is used.
Vec3 ArmController::knockDirection() const {
    Vec3 d = transform().forward() + Vec3(0, knockLift, 0);
    return glm::length(d) > 1e-4f ? glm::normalize(d) : transform().forward();
}

void ArmController::GrabRelease() {
    _grabbing = false;
    _pulling = false;
    // Covers a body still attached; after a normal stretch ExtendArm has already let it go.
    if (externalJoint && externalJoint->connectedBody()) externalJoint->setConnectedBody(nullptr);
    OpponentScript* o = _opponent.get();
    // Without a held opponent, as with a grabbed prop or on later shrinking frames, letting go is
    // all there is to do.
    if (!o) return;
    o->ActivateRagdoll(knockDirection(), punchForce * forceMultiplier);
    if (eatPerson) o->BreakRagDoll();
    else PlayOn(environmentAudioSource, environmentHit);
    o->ChangeRagdollLayers(7);
    if (ExpressionsManager* e = o->expressionsManager.get()) e->SetExpression(e->deadExpressions);
    if (!o->dontAddKillCount) o->MarkDead();
    if (eatPerson && eatSound) PlayOn(opponetnAudioSource, eatSound);
    // Forgetting the opponent keeps the next frame from throwing and marking it again.
    _opponent = nullptr;
}

// Stretches the arm while the pointer is still held, with the same length rule as ExtendArm. A
// visual copy measures to the target of orignalArm so that both beams end at one point.
void ArmController::Beam() {
    Vec3 aimed = onlyVisuals && orignalArm ? orignalArm->targetPosition : targetPosition;
    Vec3 d = aimed - transform().position();
    float len = std::min(glm::length(d), _maxArmLength);
    Vec3 target(initialScale.x, initialScale.y, len / initialScale.z * lengthVar);
    SetLocalScaleSafe(Mathf::Lerp(transform().localScale(), target, factor(extendSpeed)));
    // Switched on again on each aiming frame; ExtendArm switches it off once the pointer is let
    // go.
    if (beamAudioSource) beamAudioSource->gameObject().SetActive(true);
}

// A weapon may leave a source unset and stays silent there. Each source holds one clip, so a later
// call on the same source replaces the earlier one.
void ArmController::PlayOn(const Ref<AudioSource>& src, const Asset<AudioClip>& clip) {
    AudioSource* s = src.get();
    if (!s) return;
    s->clip = clip;
    s->Play();
}
