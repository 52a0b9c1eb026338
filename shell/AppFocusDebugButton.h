#pragma once
// Debug menu: the app leaves the foreground and comes back half a second
// later, as switching to another app and back does on a phone (app-open
// ads on return are tried this way on a desktop).
#include "engine/Prelude.h"

class AppFocusDebugButton : public Component {
public:
    static void reflect(Reflector<AppFocusDebugButton>& r);
    static constexpr double kAwaySeconds = 0.5;  // real time
    void LeaveAndReturn();
};
