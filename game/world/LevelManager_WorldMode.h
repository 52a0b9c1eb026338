#pragma once
#include "game/flow/LevelManager.h"

// The level of one building in world mode. Its end counts one completed
// building and plays the building's cutscene; the level number and the list
// index stay as they are and no analytics event is sent.
class LevelManager_WorldMode : public LevelManager {
public:
    static void reflect(Reflector<LevelManager_WorldMode>& r);

    // Seconds between the last enemy's fall and the cutscene.
    static constexpr float kCutsceneDelay = 1.5f;

    TemplateRef CutsceneLevel;  // root carries a LevelManager_LvlCutscene

    // Set-up: the base's ground, and the player camera back where the
    // normal game keeps it (the browser's cameras moved it).
    void Start() override;
    void EndLevel() override;
    void StartEndCutscene();
    // Back to the building browser.
    void _EndLevel();
    // The HUD's BACK: unless won, back to the browser, nothing counted.
    bool leavable() const override { return !ended_; }
    void Leave() override { _EndLevel(); }

    bool ended() const { return ended_; }

private:
    bool ended_ = false;  // a second report (a prop and the last enemy) counts nothing
};
