#pragma once
// The connectivity watchdog: checks reachability at start and every 5 s of
// real time, and shows the blocking no-connection dialog while there is no
// network (carrier data and local network both count as connected).
#include "engine/Prelude.h"

class InternetCheckScript : public Component {
public:
    static void reflect(Reflector<InternetCheckScript>& r);

    Coroutine timeCoroutine;       // the running check, if any
    Ref<SceneObject> timeoutMenu;  // the no-connection dialog

    void Start() override;
    void InternetCheckButton();  // the dialog's retry: check now, restart the period
    Routine PeriodicCheck();

    static constexpr double kPeriodSeconds = 5;
};
