#pragma once
#include <vector>

#include "engine/Prelude.h"
#include "game/flow/GameState.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Camera;
class CharacterJoint;
class Rigidbody;
class Collider;
class ParticleSystem;
}  // namespace engine

class CameraShake;
class OpponentScript;

// Drives one arm of a weapon: aims while the primary pointer is held,
// stretches toward the aimed point on release (scaling local z; the arm's
// position never changes), holds for `stayTime`, then shrinks back. Also
// hits, grabs, pulls, throws, eats and beams (see ArmController.cpp).
//
// Rate fields are per-second interpolation factors: factor = rate * frame
// time, clamped to [0, 1]. Distances are world units, times seconds.
class ArmController : public Component {
public:
    static void reflect(Reflector<ArmController>& r);

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& c) override;
    // A trigger arm (a beam of light pushes nothing) hits what enters it;
    // other triggers are zones, not things, and are skipped.
    void OnTriggerEnter(Collider& other) override;

    // --- operations callable by name -----------------------------------
    void Fire();             // next frame performs a release
    void RepeatAutoPunch();  // next frame performs a press
    Routine _StartRetracting();
    void Retraction();       // the pull step
    void ResetRetract();     // lowers retractAll for every arm
    void ChangeMaterialValues() {}

    // --- steps (public for tests and the bot) --------------------------
    void FollowMouse();
    void ExtendArm();
    void RetractArm();
    void UpdateCrosshair();
    void EatPerson();
    void Beam();
    void ApplyShakeEffect(Quat& rotation);
    // The grab step with the aim ray's result: `body` is the hit collider's
    // body (null when nothing or a static collider was hit).
    void Grab(Rigidbody* body, SceneObject* hitObject, const Vec3& hitPoint);
    void GrabRelease();
    // The hit handler: `other` is the touched body's object (or the touched
    // collider's object when it has no body); `point` the first contact
    // point, when known (it places the hit burst).
    void HandleHit(SceneObject& other, const Vec3* point = nullptr);

    // --- tuned per weapon ------------------------------------------------
    float extendSpeed = 5;
    float retractSpeed = 5;
    float maxArmLength = 10;
    float _maxArmLength = 10;  // current reach (internal); the pull step lowers it toward 3
    float lengthVar = 2.2f;    // stretched z scale = distance / initialScale.z * lengthVar
    float rotationResetDelay = 0.5f;
    float shakeIntensity = 2;  // degrees of aim wobble
    Ref<Animator> weaponAnimator;
    Ref<SceneObject> playerCamera;  // internal: handed by the game manager before set-up
    Ref<Transform> mousePosition;   // internal: the aim marker of followTarget, handed with it
    Ref<Camera> _cam;               // internal
    Ref<SceneObject> crosshair;
    float touchAimLift = 0.05f;     // a touch aims this fraction of the screen's height above the finger
    int targetLayerMask = ~0;       // layers the aim ray can hit
    Vec3 targetPosition{0};         // internal; zero = not set yet
    bool isExtending = false;
    bool isRetracting = false;
    bool isFollowingMouse = false;
    float stayTime = 0.2f;
    Coroutine stayCoroutine;        // internal: the running hold routine
    Vec3 initialScale{1};           // internal: rest pose
    Quat initialRotation{1, 0, 0, 0};
    float rotationResetTimer = 0;
    float camShakeDuration = 0.2f;
    float camShakeMagnitude = 0.3f;
    float punchForce = 10;
    float forceMultiplier = 1;
    // Upward share added to the knock-back's direction (0: along the arm).
    // 0.45 lifts a punched body off its feet instead of folding it in place.
    float knockLift = 0;
    float cooldownTime = 1;
    Ref<CameraShake> cameraShake;   // internal: looked up at every press
    bool isContinuousBeam = false;
    Ref<AudioSource> beamAudioSource;
    Asset<AudioClip> shootSound;
    bool playOnMouseUp = true;
    bool playOnMouseDown = false;
    Asset<AudioClip> eatSound;
    Asset<AudioClip> environmentHit;
    Asset<AudioClip> opponentHit;
    Ref<AudioSource> ShootAudioSource;
    Ref<AudioSource> opponetnAudioSource;
    Ref<AudioSource> environmentAudioSource;
    std::vector<Asset<AudioClip>> panicSounds;
    Ref<AudioSource> PanicAudioSource;
    float lastHitTime = 0;          // internal: game time of the last counted hit
    bool previewMode = false;       // demonstration: ignores the pointer, punches every 3 s
    bool simulatePunchDown = false;
    bool simulatePunchUp = false;   // internal
    bool followTarget = false;      // internal: aim at the mousePosition marker
    bool grabAttack = false;
    bool _grabbing = false;         // internal
    Ref<CharacterJoint> externalJoint;  // internal: the drag joint
    bool attachToCenterOfMass = false;
    float grabDistance = 0;
    Ref<OpponentScript> _opponent;  // internal: the held opponent
    bool pullTowards = false;
    bool eatPerson = false;
    // The eat request shared by all arms (the engine's).
    static inline EngineValue<bool, &GameState::retractAll> retractAll;
    bool _pulling = false;          // internal
    float pullSpeed = 5;
    Ref<SceneObject> pullParent;
    bool onlyVisuals = false;
    Ref<ArmController> orignalArm;
    float followSpeed = 2;
    // Optional: a particle burst played where a contact that counts lands
    // (not on floors); feedback only.
    Ref<ParticleSystem> hitEffect;

private:
    Vec3 knockDirection() const;
    bool hasTarget() const;
    void Press(bool simulated);
    void Release(bool simulated);
    void SetLocalScaleSafe(const Vec3& s);
    void PlayOn(const Ref<AudioSource>& src, const Asset<AudioClip>& clip);
    SceneObject* EnsureDragJoint();
};
