#pragma once
#include "engine/Prelude.h"

class ArmController;

// Projectile spawner of a shooting weapon: charges a projectile while the
// arm aims and launches it on the first physics step after the release.
// Runs in the physics step; the arm's flags are written in the frame update.
class BulletManager : public Component {
public:
    static void reflect(Reflector<BulletManager>& r);

    void Start() override;
    void FixedUpdate() override;

    // A fresh projectile in the spawner's hand (child, local pose reset).
    void SpawnBullet();

    Ref<ArmController> armController;
    TemplateRef bulletTemplate;  // must carry a KillScript
    bool rapidFire = false;      // spawn and launch on alternating physics steps
    bool _rapidFire = true;      // internal gate: the next aiming step may spawn or charge
    float BulletSpeed = 1000;    // launch force, applied over one physics step (N)
    Ref<SceneObject> currentBullet;  // internal
    bool useGravity = false;
    bool fixSize = false;        // keep the template's scale: no reset, growth or minimum
    bool autoStart = false;      // a projectile sits in the hand before aiming starts
    bool _autoStart = false;     // internal
    bool _fire = false;          // internal: charged by at least one aiming step
    float scaleValue = 0.5f;     // internal: growth per physics step while charging
};
