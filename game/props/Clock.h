#pragma once
#include "engine/Prelude.h"

// A clock face whose hands turn about their local z: the seconds hand 6
// degrees a second, the minutes hand 6 a minute, the hours hand 30 an
// hour plus half a degree a minute. Starts at the device's local time
// unless `realTime` is off; `clockSpeed` runs it faster, but never more
// than one second per frame.
class Clock : public Component {
public:
    static void reflect(Reflector<Clock>& r);
    void Start() override;
    void Update() override;

    int minutes = 0;
    int hour = 0;
    int seconds = 0;
    bool realTime = true;
    Ref<SceneObject> pointerSeconds;
    Ref<SceneObject> pointerMinutes;
    Ref<SceneObject> pointerHours;
    float clockSpeed = 1;
    float msecs = 0;  // internal: the part of a second gone by
};
