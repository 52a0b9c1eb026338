/*
 * Runs a rating dialog: Open instantiates the template for the screen's orientation, Start holds
 * the game clock, and starsClicked stores the picked position in index. That index decides what
 * rateInStoreClicked does: a high pick starts the store's review flow, a low one just closes. Both
 * buttons leave through laterBtnClicked, which releases the clock and destroys the dialog.
 */
#include "shell/NativeAndroidRateDialogListener.h"

#include <charconv>

#include "engine/platform/DeviceInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/InappReviewManager.h"

void NativeAndroidRateDialogListener::reflect(Reflector<NativeAndroidRateDialogListener>& r) {
    r.field("passiveStar", &NativeAndroidRateDialogListener::passiveStar)
        .field("activeStar", &NativeAndroidRateDialogListener::activeStar)
        .field("title", &NativeAndroidRateDialogListener::title)
        .field("stars", &NativeAndroidRateDialogListener::stars)
        .field("finalPanel", &NativeAndroidRateDialogListener::finalPanel)
        .field("rateButton", &NativeAndroidRateDialogListener::rateButton)
        .field("exitButton", &NativeAndroidRateDialogListener::exitButton)
        .field("index", &NativeAndroidRateDialogListener::index)
        .method("starsClicked", &NativeAndroidRateDialogListener::starsClicked)
        .method("rateInStoreClicked", &NativeAndroidRateDialogListener::rateInStoreClicked)
        .method("laterBtnClicked", &NativeAndroidRateDialogListener::laterBtnClicked);
}

NativeAndroidRateDialogListener* NativeAndroidRateDialogListener::Open() {
    const char* name = Screen::portrait() ? "PotraitNativeAndroidRateDialogMenu" : "NativeAndroidRateDialogMenu";
    SceneObject* tmpl = Resources::Load(name);
    NativeAndroidRateDialogListener* d = tmpl ? tmpl->GetComponent<NativeAndroidRateDialogListener>() : nullptr;
    // A missing template and one without this component end alike: an error in the log and null
    // for the caller to handle.
    if (!d) {
        Log::errorf("rating dialog \"{}\" not shown: no such template with a NativeAndroidRateDialogListener", name);
        return nullptr;
    }
    return Instantiate(*d);
}

void NativeAndroidRateDialogListener::Start() {
    clockHold_ = ClockHolds::of(engine()).hold("rating dialog");
    if (Button* b = rateButton.get()) b->interactable = false;
    if (Text* t = title.get()) t->setText("Enjoying " + DeviceInfo::facts().productName);
}

void NativeAndroidRateDialogListener::starsClicked(Ref<SceneObject> starIndex) {
    SceneObject* star = starIndex.get();
    if (!star) {
        Log::errorf("{}: starsClicked without a star", path());
        return;
    }
    const std::string& name = star->name();
    int position = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), position);
    // The whole name must be a number: "3" passes, while "3a" stops early at the "a" and an empty
    // name fails to parse. A refused name leaves the previous pick unchanged.
    if (ec != std::errc() || end != name.data() + name.size() || name.empty()) {
        Log::errorf("{}: star \"{}\" is not named with its position", path(), name);
        return;
    }
    index = position;
    // Positions count from 0, so the star named "2" lights three images, indexes 0 to 2.
    for (size_t i = 0; i < stars.size(); ++i)
        if (Image* img = stars[i].get()) img->setSprite(static_cast<int>(i) <= index ? activeStar : passiveStar);
    if (Button* b = rateButton.get()) b->interactable = true;
    // Above 2 means the fourth star or higher; rateInStoreClicked uses the same threshold, so the
    // two must change together.
    if (index > 2)
        if (SceneObject* p = finalPanel.get()) p->SetActive(true);
}

void NativeAndroidRateDialogListener::rateInStoreClicked() {
    if (index > 2) {
        // Raised before the flow is started, so listeners hear of it ahead of any store activity.
        storeOpening.of(engine()).raise();
        // The flow's coroutine belongs to the runner's component, not to this dialog, which is
        // destroyed just below. Without a runner the flow is skipped, yet userRated is still
        // raised.
        if (InappReviewManager* m = InappReviewManager::Runner()) m->showRateMenu();
        userRated.of(engine()).raise();
    }
    laterBtnClicked();
}

void NativeAndroidRateDialogListener::laterBtnClicked() {
    clockHold_.release();
    Destroy(&gameObject());
}
