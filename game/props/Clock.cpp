/*
 * Keeps time in whole seconds, minutes and hours plus a running fraction, and turns the hands from
 * those counts each frame, so they move in steps.
 */
#include "game/props/Clock.h"

// engine::Clock (the time source) shares the name: this file says ::Clock.
void ::Clock::reflect(Reflector<::Clock>& r) {
    r.field("minutes", &::Clock::minutes)
        .field("hour", &::Clock::hour)
        .field("seconds", &::Clock::seconds)
        .field("realTime", &::Clock::realTime)
        .field("pointerSeconds", &::Clock::pointerSeconds)
        .field("pointerMinutes", &::Clock::pointerMinutes)
        .field("pointerHours", &::Clock::pointerHours)
        .field("clockSpeed", &::Clock::clockSpeed);
}

void ::Clock::Start() {
    // With realTime off, the clock runs on from the time already in the fields.
    if (!realTime) return;
    std::tm now = Time::localNow();
    hour = now.tm_hour;
    minutes = now.tm_min;
    seconds = now.tm_sec;
}

void ::Clock::Update() {
    msecs += Time::deltaTime() * clockSpeed;
    if (msecs >= 1) {
        // Subtracting instead of zeroing carries the remainder over: 1.02 leaves 0.02, so the
        // clock does not lose time.
        msecs -= 1;
        if (++seconds >= 60) {
            seconds = 0;
            if (++minutes >= 60) {
                minutes = 0;
                if (++hour >= 24) hour = 0;
            }
        }
    }
    if (pointerSeconds) pointerSeconds->transform().setLocalEulerAngles({0, 0, float(seconds) * 6});
    if (pointerMinutes) pointerMinutes->transform().setLocalEulerAngles({0, 0, float(minutes) * 6});
    // At 3:30 this gives 15 + 90 = 105 degrees. Hour 15 adds a full turn and looks the same as
    // hour 3.
    if (pointerHours) pointerHours->transform().setLocalEulerAngles({0, 0, float(minutes) * 0.5f + float(hour) * 30});
}
