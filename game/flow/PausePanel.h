#pragma once
#include "engine/Prelude.h"

// Escape (the back gesture on a phone) opens a small panel over a frozen
// game: Resume goes on where play stopped, Quit ends the app as a SIGTERM
// does (quit callbacks, preferences flushed). Escape again resumes.
class PausePanel : public Component {
public:
    Ref<SceneObject> panel;  // shown while paused; its dim backdrop takes the presses

    static void reflect(Reflector<PausePanel>& r);
    void Update() override;
    void OnDisable() override;

    void Pause();
    void Resume();
    void Quit();
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
    ClockHolds::Hold clockHold_;
};
