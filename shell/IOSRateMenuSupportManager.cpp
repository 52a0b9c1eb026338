/*
 * Swaps a loading text for an OK text after a countdown, with the game clock held from Start until
 * the OK handler releases it and destroys the panel.
 */
#include "shell/IOSRateMenuSupportManager.h"

#include "engine/ui/Text.h"

void IOSRateMenuSupportManager::reflect(Reflector<IOSRateMenuSupportManager>& r) {
    r.field("txt_Loading", &IOSRateMenuSupportManager::txt_Loading)
        .field("txt_Ok", &IOSRateMenuSupportManager::txt_Ok)
        .field("timer", &IOSRateMenuSupportManager::timer)
        .method("okButtonCLicked", &IOSRateMenuSupportManager::okButtonCLicked);
}

namespace {
void show(const Ref<Text>& t, bool on) {
    if (Text* x = t.get()) x->gameObject().SetActive(on);
}
}  // namespace

void IOSRateMenuSupportManager::Start() {
    clockHold_ = ClockHolds::of(engine()).hold("rating wait panel");
    show(txt_Loading, true);
    show(txt_Ok, false);
}

void IOSRateMenuSupportManager::Update() {
    if (timer < 0) return;
    // Unscaled time is needed because the panel's own hold stops game time. At 60 frames per
    // second a frame drains 0.02, so 1 lasts about 50 frames. Once below zero, the early return
    // keeps the swap from repeating.
    timer -= 1.2f * Time::unscaledDeltaTime();
    if (timer < 0) {
        show(txt_Loading, false);
        show(txt_Ok, true);
    }
}

void IOSRateMenuSupportManager::okButtonCLicked() {
    clockHold_.release();
    Destroy(&gameObject());
}
