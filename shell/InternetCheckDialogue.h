#pragma once
// On the no-connection dialog: the game clock stands still while it shows
// (a hold of the engine's ClockHolds), and runs again when it hides unless
// something else holds it.
#include "engine/Prelude.h"

class InternetCheckDialogue : public Component {
public:
    static void reflect(Reflector<InternetCheckDialogue>& r);

    float orignalTime = 1;  // the game's own time scale when the dialog appeared (shown, not restored)

    void OnEnable() override;
    void OnDisable() override;

private:
    ClockHolds::Hold clockHold_;
};
