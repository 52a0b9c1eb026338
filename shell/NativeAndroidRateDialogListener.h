#pragma once
// The in-game star dialog: the game stands still behind it; a player who
// picks a star past the third is offered the store, the others just close
// it. Copies come from "PotraitNativeAndroidRateDialogMenu" (portrait
// screens) or "NativeAndroidRateDialogMenu".
#include <vector>

#include "engine/Prelude.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

class NativeAndroidRateDialogListener : public Component {
public:
    static void reflect(Reflector<NativeAndroidRateDialogListener>& r);

    Asset<Sprite> passiveStar;
    Asset<Sprite> activeStar;
    Ref<Text> title;
    std::vector<Ref<Image>> stars;  // in order; each star's object is named with its position from 0
    Ref<SceneObject> finalPanel;    // shown for a rating past the third star
    Ref<Button> rateButton;         // off until a star is chosen
    Ref<Button> exitButton;
    int index = 1;                  // position of the chosen star

    // Raised when a player who chose a star past the third goes to the store:
    // `storeOpening` before the review flow starts, `userRated` after. The ad
    // layer, which owns the rating key and the ad flags, subscribes. One pair
    // per engine.
    static inline PerEngine<Event<>, NativeAndroidRateDialogListener, 0> storeOpening;
    static inline PerEngine<Event<>, NativeAndroidRateDialogListener, 1> userRated;

    // A fresh dialog from the template that fits the screen; null when the
    // template is missing (logged).
    static NativeAndroidRateDialogListener* Open();

    void Start() override;
    void starsClicked(Ref<SceneObject> starIndex);
    void rateInStoreClicked();
    void laterBtnClicked();

private:
    ClockHolds::Hold clockHold_;  // the game stands while the dialog is up
};
