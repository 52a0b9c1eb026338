#pragma once
// What the sandbox network draws: a "TEST AD" strip where a banner shows,
// and a full-screen test ad (interstitial or rewarded) with its close
// button and, for a rewarded ad, the countdown to the reward. A canvas of
// its own on a persistent object, sorted above the game's UI.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "sdk/mediation/BannerSize.h"

namespace engine {
class Text;
class RectTransform;
}  // namespace engine

class SandboxAdOverlay : public engine::Component {
public:
    static void reflect(engine::Reflector<SandboxAdOverlay>& r);

    // Sorting order of the overlay canvas: above every game canvas.
    static constexpr int kSortingOrder = 30000;
    // Object names, for players made of code that look for the close button.
    static constexpr const char* kObjectName = "SandboxAds";
    static constexpr const char* kCloseButtonName = "SandboxAdClose";

    // Builds the overlay on a new persistent object.
    static SandboxAdOverlay* Create();

    // The banner strip, `heightPx` pixels tall, at the top or bottom.
    void showBanner(float heightPx, BannerPosition where, const std::string& caption);
    void hideBanner();
    // A full-screen ad; `onClose` runs when the player presses its close button.
    void openFullScreen(const std::string& title, std::function<void()> onClose);
    void setCountdown(const std::string& text);
    void showCloseButton(bool on);
    void closeFullScreen();

    bool bannerShown() const;
    bool fullScreenShown() const;
    bool closeButtonShown() const;
    // What the ad shows under its title ("Reward in 3", "Reward earned!").
    std::string countdownText() const;

    void Update() override;

private:
    void build();
    void layout();
    void PressClose();

    engine::Ref<engine::SceneObject> banner_, bannerCaption_, fullScreen_, title_, countdown_, close_;
    float bannerPx_ = 0;
    BannerPosition bannerWhere_ = BannerPosition::Bottom;
    std::function<void()> onClose_;
};
