#include "shell/SplashScreen.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

void SplashScreen::reflect(Reflector<SplashScreen>& r) {
    r.field("barFill", &SplashScreen::barFill)
        .field("fillSeconds", &SplashScreen::fillSeconds)
        .field("dismissOnScene", &SplashScreen::dismissOnScene);
}

void SplashScreen::Awake() {
    DontDestroyOnLoad(&gameObject());
    startedAt_ = Time::realtimeSinceStartup();
    setProgress(0.02f);
}

void SplashScreen::Update() {
    if (SceneManager::GetActiveScene().name() == dismissOnScene) {
        setProgress(1);
        Destroy(&gameObject());
        return;
    }
    // Eases toward 95 %: the bar always moves and never claims to be done.
    double t = Time::realtimeSinceStartup() - startedAt_;
    float tau = fillSeconds > 0 ? fillSeconds : 1;
    setProgress(0.02f + 0.93f * float(1 - std::exp(-t / tau)));
}

void SplashScreen::setProgress(float p) {
    progress_ = p;
    SceneObject* f = barFill.get();
    auto* r = f ? f->GetComponent<RectTransform>() : nullptr;
    if (!r) return;
    r->anchorMax.x = p;
    r->applyTree();
}
