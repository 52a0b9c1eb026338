/*
 * Holds the game clock while the component is enabled, noting the game's own scale at each enable.
 */
#include "shell/InternetCheckDialogue.h"

void InternetCheckDialogue::reflect(Reflector<InternetCheckDialogue>& r) {
    r.field("orignalTime", &InternetCheckDialogue::orignalTime);
}

void InternetCheckDialogue::OnEnable() {
    ClockHolds& clock = ClockHolds::of(engine());
    orignalTime = clock.gameScale();
    // A hold already taken is kept, not replaced.
    if (!clockHold_) clockHold_ = clock.hold("connectivity dialog");
}

void InternetCheckDialogue::OnDisable() { clockHold_.release(); }
