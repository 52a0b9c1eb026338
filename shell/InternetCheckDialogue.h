#pragma once
// On the no-connection dialog: the game clock stands still while it shows,
// and runs at its earlier scale again when it hides.
#include "engine/Prelude.h"

class InternetCheckDialogue : public Component {
public:
    static void reflect(Reflector<InternetCheckDialogue>& r);

    float orignalTime = 1;  // the time scale when the dialog appeared

    void OnEnable() override;
    void OnDisable() override;
};
