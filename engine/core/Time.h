#pragma once
#include <ctime>

namespace engine {

// Time of the running engine. Game time is scaled by timeScale (0 freezes
// it); real time is not. Inside FixedUpdate, deltaTime is the fixed step.
class Time {
public:
    static double time();              // game time since start, seconds
    static float deltaTime();          // scaled frame time (fixed step inside FixedUpdate)
    static float unscaledDeltaTime();  // real frame time
    static double unscaledTime();      // real time since start, unscaled
    static double realtimeSinceStartup();
    static float fixedDeltaTime();     // 0.02 s: 50 steps per game second
    static double fixedTime();
    static float timeScale();
    static void setTimeScale(float s);  // clamped to >= 0
    static long frameCount();
    static bool inFixedStep();
    static std::tm localNow();          // local date and time
};

}  // namespace engine
