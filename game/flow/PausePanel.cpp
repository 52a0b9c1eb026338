/*
 * Toggles a pause on Escape, with one flag keeping the panel's visibility and the hold on the
 * clock in step.
 */
#include "game/flow/PausePanel.h"

#include "engine/input/Input.h"

void PausePanel::reflect(Reflector<PausePanel>& r) {
    r.field("panel", &PausePanel::panel)
        .method("Pause", &PausePanel::Pause)
        .method("Resume", &PausePanel::Resume)
        .method("Quit", &PausePanel::Quit);
}

void PausePanel::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    if (paused_) Resume();
    else Pause();
}

void PausePanel::OnDisable() {
    // Once disabled, this component gets no Update to see Escape, so a hold still kept would leave
    // the clock stopped.
    if (paused_) Resume();
}

void PausePanel::Pause() {
    if (paused_) return;
    paused_ = true;
    clockHold_ = ClockHolds::of(engine()).hold("pause panel");
    if (panel) panel->SetActive(true);
}

void PausePanel::Resume() {
    if (!paused_) return;
    paused_ = false;
    clockHold_.release();
    if (panel) panel->SetActive(false);
}

void PausePanel::Quit() {
    Log::info("quit from the pause panel");
    engine().Quit();
}
