#include "game/combat/PunchFollowBeam.h"

#include "game/combat/ArmController.h"

void PunchFollowBeam::reflect(Reflector<PunchFollowBeam>& r) {
    r.field("target", &PunchFollowBeam::target).field("armController", &PunchFollowBeam::armController);
}

void PunchFollowBeam::FixedUpdate() {
    if (!target) return;
    ArmController* arm = armController.get();
    // Without an arm there is no stroke to wait for: follow always.
    bool follow = !arm || arm->isFollowingMouse || (!arm->isExtending && !arm->isRetracting);
    // Aiming outranks the stroke flags: with isFollowingMouse and isRetracting both true, the
    // object follows.
    if (!follow) return;
    Transform& t = target->transform();
    transform().setPositionAndRotation(t.position(), t.rotation());
}
