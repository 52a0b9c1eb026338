/*
 * Logs an event at start, then keeps a reachability check going: PeriodicCheck sets the dialog's
 * visibility, waits, and calls InternetCheckButton, which starts the next round.
 */
#include "shell/InternetCheckScript.h"

#include "engine/platform/DeviceInfo.h"
#include "sdk/analytics/AnalyticsService.h"

void InternetCheckScript::reflect(Reflector<InternetCheckScript>& r) {
    r.field("timeoutMenu", &InternetCheckScript::timeoutMenu)
        .method("InternetCheckButton", &InternetCheckScript::InternetCheckButton);
}

void InternetCheckScript::Start() {
    // A throwing analytics service must not keep the first check from starting.
    try {
        AnalyticsService::current().logEvent("NoInternetConnection");
    } catch (const std::exception& e) {
        Log::errorf("analytics: \"NoInternetConnection\" not sent: {}", e.what());
    }
    DontDestroyOnLoad(&gameObject());
    InternetCheckButton();
}

void InternetCheckScript::InternetCheckButton() {
    // Stopping the earlier routine keeps a single loop; otherwise each retry press would add
    // another.
    if (timeCoroutine) StopCoroutine(timeCoroutine);
    timeCoroutine = StartCoroutine(PeriodicCheck());
}

Routine InternetCheckScript::PeriodicCheck() {
    bool connected = Network::reachability() != NetworkReachability::NotReachable;
    if (SceneObject* menu = timeoutMenu.get()) menu->SetActive(!connected);
    co_await WaitForSecondsRealtime{kPeriodSeconds};
    // This stops the very routine that is calling, so nothing may follow it here.
    InternetCheckButton();
}
