#pragma once
// A short waiting panel: holds the game clock at 0, shows a loading text for
// about 0.83 s of real time, then an OK button that resumes the game.
#include "engine/Prelude.h"

namespace engine {
class Text;
}

class IOSRateMenuSupportManager : public Component {
public:
    static void reflect(Reflector<IOSRateMenuSupportManager>& r);

    Ref<Text> txt_Loading;
    Ref<Text> txt_Ok;   // with its button
    float timer = 1;    // remaining wait, drained at 1.2 per real second

    void Start() override;
    void Update() override;
    void okButtonCLicked();

private:
    ClockHolds::Hold clockHold_;  // the game stands while the panel is up
};
