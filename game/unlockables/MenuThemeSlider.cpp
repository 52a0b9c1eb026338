#include "game/unlockables/MenuThemeSlider.h"

#include "ads/AdController.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/flow/GameState.h"
#include "game/flow/SavedKeys.h"

void MenuThemeSlider::SliderData::reflect(Reflector<SliderData>& r) {
    r.field("themeType", &SliderData::themeType)
        .field("icon", &SliderData::icon)
        .field("unlockCondition", &SliderData::unlockCondition);
}

void MenuThemeSlider::reflect(Reflector<MenuThemeSlider>& r) {
    r.field("displayIcon", &MenuThemeSlider::displayIcon)
        .field("themeData", &MenuThemeSlider::themeData)
        .field("slider", &MenuThemeSlider::slider)
        .field("currentThemeIndex", &MenuThemeSlider::currentThemeIndex)
        .field("completed", &MenuThemeSlider::completed)
        .method("SetUpSlider", &MenuThemeSlider::SetUpSlider)
        .method("AddLevel", static_cast<void (MenuThemeSlider::*)()>(&MenuThemeSlider::AddLevel));
}

void MenuThemeSlider::SetUpSlider(bool /*resetSlider*/) {
    if (themeData.empty()) return;
    // The level number in play: the game manager saves it as it changes.
    int level = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
    // A level number on an entry's condition has reached that theme (the bar
    // filled there), at a launch as right after the fill: both show the next
    // entry, so the bar and its icon read the same from one launch to the
    // next, and a bar full at a launch cannot stick there.
    int n = level + 1;
    currentThemeIndex = 0;
    for (const auto& e : themeData) {
        if (e.unlockCondition >= n) break;
        ++currentThemeIndex;
    }
    if (currentThemeIndex >= int(themeData.size())) {
        completed = true;
        currentThemeIndex = int(themeData.size()) - 1;
    }
    const SliderData& cur = themeData[size_t(currentThemeIndex)];
    if (displayIcon) displayIcon->sprite = cur.icon;
    if (slider) {
        // Entry 0 is the starting theme; before it the bar starts at 0.
        float lo = currentThemeIndex > 0 ? float(themeData[size_t(currentThemeIndex - 1)].unlockCondition) : 0.f;
        slider->setMinValue(lo);
        slider->setMaxValue(float(cur.unlockCondition));
        slider->setValue(float(level));
    }
}

void MenuThemeSlider::AddLevel(float delay) { Invoke(&MenuThemeSlider::AddLevel, delay); }

void MenuThemeSlider::AddLevel() {
    if (completed || !slider) return;
    slider->setValue(slider->value() + 1.f);
    if (slider->value() == slider->maxValue()) {
        ThemeType reached = themeData[size_t(currentThemeIndex)].themeType;
        // Hidden behind another screen (a menu or the world opened within the
        // second after a win): the unlock waits until the bar shows again.
        if (gameObject().activeInHierarchy()) OpenUnlock(reached);
        else pendingUnlock_ = reached;
        SetUpSlider(true);
    }
}

void MenuThemeSlider::OpenUnlock(ThemeType reached) {
    if (AdController* ac = AdController::instance.get()) ac->ResetInterstitialTime();
    GameState::of(engine()).themeReached.raise(reached);
}

void MenuThemeSlider::OnEnable() {
    // Next frame: the screen that shows the bar again is still closing.
    if (pendingUnlock_) StartCoroutine(OpenPendingUnlock());
}

Routine MenuThemeSlider::OpenPendingUnlock() {
    co_await NextFrame{};
    if (!pendingUnlock_) co_return;
    ThemeType reached = *pendingUnlock_;
    pendingUnlock_.reset();
    OpenUnlock(reached);
}
