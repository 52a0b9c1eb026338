#pragma once
#include "engine/Prelude.h"

// Destroys its object LifeTime seconds (game time) after the component
// first becomes active. A spawner keeps it disabled until launch.
class TimeToLive : public Component {
public:
    static void reflect(Reflector<TimeToLive>& r);

    void Start() override;
    void DestroyGO();

    float LifeTime = 1;
};
