/*
 * Turns a body entering the trigger, or a direct Fire() from a hitter, into one raised
 * ArmController::retractAll, with both paths sharing one cooldown.
 */
#include "game/combat/EatTrigger.h"

#include "engine/physics/Collider.h"
#include "game/combat/ArmController.h"
#include "game/opponents/OpponentScript.h"

void EatTrigger::reflect(Reflector<EatTrigger>& r) {
    r.base<Weapons>()
        .field("onlyOpponents", &EatTrigger::onlyOpponents)
        .field("cooldownTime", &EatTrigger::cooldownTime)
        .field("effect", &EatTrigger::effect);
}

// Backdated by a full cooldown so the first request passes even at time 0: with the default, 0 -
// (-1) = 1, which is not below 1.
void EatTrigger::Start() { lastEatTime = -cooldownTime; }

void EatTrigger::OnTriggerEnter(Collider& other) {
    if (onlyOpponents && !other.gameObject().GetComponentInParent<OpponentScript>()) return;
    Fire();
}

void EatTrigger::Fire() {
    Weapons::Fire();
    // Every limb of a carried body enters the trigger: one request per body.
    if (float(Time::time()) - lastEatTime < cooldownTime) return;
    lastEatTime = float(Time::time());
    ArmController::retractAll = true;
    if (effect) {
        effect->SetActive(false);
        effect->SetActive(true);  // restarts a play-on-enable effect
    }
}
