/*
 * Runs the theme menu. StartMenu refreshes the cards' locks from the saved level and keys, then
 * either plays one theme's unlock or selects the saved theme. Taps arrive through the event
 * subscribed in Awake and go to SelectTheme, which refuses a locked card, and otherwise saves the
 * choice, moves the frame and scrolls to the card.
 */
#include "game/unlockables/ThemeSelectionMenu.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "game/flow/GameState.h"
#include "game/flow/SavedKeys.h"
#include "game/unlockables/SelectionFrame.h"
#include "game/unlockables/ThemeCardData.h"

void ThemeSelectionMenu::reflect(Reflector<ThemeSelectionMenu>& r) {
    r.field("themes", &ThemeSelectionMenu::themes)
        .field("currentSelectUI", &ThemeSelectionMenu::currentSelectUI)
        .field("scrollbar", &ThemeSelectionMenu::scrollbar)
        .method("CloseBtn", &ThemeSelectionMenu::CloseBtn);
}

void ThemeSelectionMenu::Awake() {
    // The cast picks the overload that takes a card; OnDestroy has to name the same one to remove
    // it.
    for (auto& c : themes)
        if (c) c->selected.add(this, static_cast<void (ThemeSelectionMenu::*)(ThemeCardData&)>(&ThemeSelectionMenu::SelectTheme));
}

void ThemeSelectionMenu::OnDestroy() {
    for (auto& c : themes)
        if (c) c->selected.remove(this, static_cast<void (ThemeSelectionMenu::*)(ThemeCardData&)>(&ThemeSelectionMenu::SelectTheme));
}

// Falls back to the first entry when no card matches, so the returned card's type can differ from
// `type`. Callers must handle null, which an empty list or an empty first entry gives.
ThemeCardData* ThemeSelectionMenu::GetThemeCard(ThemeType type) const {
    for (auto& c : themes)
        if (c && c->themeType == type) return c.get();
    return themes.empty() ? nullptr : themes.front().get();
}

void ThemeSelectionMenu::StartMenu(bool unlockSpecific, ThemeType unlockTheme) {
    // Saves the first card's key as unlocked, which the loop then reads back; a levelNo first card
    // is recomputed from its price instead.
    if (!themes.empty() && themes.front()) themes.front()->ManageLock(false);
    int level = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
    for (auto& r : themes) {
        ThemeCardData* c = r.get();
        if (!c) continue;
        std::string key = SavedKeys::ThemeKey(c->themeType);
        // Recomputed at each start: a price of 10 is locked at level 9 and unlocked at level 10.
        // Other cards keep their saved key and count as locked without one.
        if (c->priceUnit == PriceUnit::levelNo) PreferenceStore::SetInt(key, level >= c->price ? 1 : 0);
        c->ManageLock(PreferenceStore::GetInt(key, 0) == 0);
    }
    if (unlockSpecific) PlayUnlockSequence(unlockTheme);
    else SelectTheme(static_cast<ThemeType>(PreferenceStore::GetInt(SavedKeys::Theme, 0)), false);
}

// Shows the card without choosing it: the saved theme stays as it was and themeSelected is not
// raised.
void ThemeSelectionMenu::PlayUnlockSequence(ThemeType type) {
    ThemeCardData* card = GetThemeCard(type);
    if (!card) return;
    SetupCurrentSelectionUI(*card);
    ScrollTo(*card);
    if (auto* anim = card->GetComponent<Animator>()) anim->setEnabled(true);
    unlockPlayed.raise();
}

void ThemeSelectionMenu::SelectTheme(ThemeCardData& card) { SelectTheme(card.themeType, true); }

void ThemeSelectionMenu::SelectTheme(ThemeType type, bool closeMenu) {
    ThemeCardData* card = GetThemeCard(type);
    if (!card) return;
    if (card->IsLocked()) {
        GameState& state = GameState::of(engine());
        if (card->priceUnit == PriceUnit::levelNo) state.ShowAlert("Unlock at Level " + std::to_string(card->price));
        else state.ShowAlert("ComingSoon");
        return;
    }
    // Saves the card's own type rather than `type`, so after the fallback in GetThemeCard the key
    // names a card that exists.
    PreferenceStore::SetInt(SavedKeys::Theme, int(card->themeType));
    SetupCurrentSelectionUI(*card);
    themeSelected.raise();
    ScrollTo(*card);
    if (closeMenu) CloseBtn();
}

void ThemeSelectionMenu::ScrollTo(ThemeCardData& card) {
    if (!scrollbar) return;
    Transform* parent = card.transform().parent();
    int n = parent ? parent->childCount() : 1;
    // Spreads the children over 0..1: of five, the one at index 2 gives 2/4 = 0.5. A lone child
    // gives 0 instead of dividing by zero.
    float v = n > 1 ? float(card.transform().GetSiblingIndex()) / float(n - 1) : 0.f;
    scrollbar->setValue(v);
}

void ThemeSelectionMenu::SetupCurrentSelectionUI(ThemeCardData& card) {
    Image* frame = currentSelectUI.get();
    if (!frame) return;
    // A card without a picture still gets the frame, which then keeps its previous sprite and
    // size.
    if (card.displayImage) {
        frame->setSprite(card.displayImage->sprite);
        auto* from = card.displayImage->gameObject().GetComponent<RectTransform>();
        auto* to = frame->gameObject().GetComponent<RectTransform>();
        if (from && to) to->setSizeDelta(from->size());
    }
    SelectionFrame::MoveOnto(frame->transform(), card.transform());
}

void ThemeSelectionMenu::CloseBtn() {
    // Raised before Destroy, so listeners run before this menu's removal is requested.
    closed.raise();
    Destroy(&gameObject());
}
