#include "shell/SplashScreen.h"

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "sdk/consent/ConsentFormView.h"

void SplashScreen::reflect(Reflector<SplashScreen>& r) {
    r.field("barFill", &SplashScreen::barFill)
        .field("foreground", &SplashScreen::foreground)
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
    // The form's scrim leaves the screen's edges to what lies behind it: a
    // title or bar peeking out there reads as the game still loading.
    if (SceneObject* fg = foreground.get()) {
        bool formUp = FindObjectOfType<ConsentFormView>() != nullptr;
        if (fg->activeSelf() == formUp) fg->SetActive(!formUp);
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
