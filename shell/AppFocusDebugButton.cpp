#include "shell/AppFocusDebugButton.h"

void AppFocusDebugButton::reflect(Reflector<AppFocusDebugButton>& r) {
    r.method("LeaveAndReturn", &AppFocusDebugButton::LeaveAndReturn);
}

void AppFocusDebugButton::LeaveAndReturn() {
    Engine& e = engine();
    e.SendApplicationPause(true);
    // Real time: a pause panel may hold game time at 0.
    e.After(kAwaySeconds, [&e] { e.SendApplicationPause(false); }, true);
}
