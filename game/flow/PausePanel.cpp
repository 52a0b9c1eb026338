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

void PausePanel::LateUpdate() {
    // A routine that ends a slow motion on real time may set the scale while
    // paused: that is the scale to go back to, and the game stays frozen.
    if (paused_ && Time::timeScale() != 0) {
        resumeScale_ = Time::timeScale();
        Time::setTimeScale(0);
    }
}

void PausePanel::OnDisable() {
    if (paused_) Resume();
}

void PausePanel::Pause() {
    if (paused_) return;
    paused_ = true;
    resumeScale_ = Time::timeScale();
    Time::setTimeScale(0);
    if (panel) panel->SetActive(true);
}

void PausePanel::Resume() {
    if (!paused_) return;
    paused_ = false;
    Time::setTimeScale(resumeScale_);
    if (panel) panel->SetActive(false);
}

void PausePanel::Quit() {
    Log::info("quit from the pause panel");
    engine().Quit();
}
