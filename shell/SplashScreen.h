#pragma once
// The launch splash: the game's title and a loading bar, drawn from the
// first frame of the consent scene and kept (it survives scene loads)
// through the plug-in scene until the game scene is the active one, so a
// launch never shows an empty window.
#include <string>

#include "engine/Prelude.h"

class SplashScreen : public Component {
public:
    static void reflect(Reflector<SplashScreen>& r);

    Ref<SceneObject> barFill;               // its RectTransform's right anchor is the progress
    Ref<SceneObject> foreground;            // title and bar, hidden while a consent form is up (optional)
    float fillSeconds = 2.5f;               // real seconds to about two thirds of the bar
    std::string dismissOnScene = "GameScene";

    void Awake() override;
    void Update() override;
    // 0..1 of the bar shown now.
    float progress() const { return progress_; }

private:
    void setProgress(float p);
    float progress_ = 0;
    double startedAt_ = 0;
};
