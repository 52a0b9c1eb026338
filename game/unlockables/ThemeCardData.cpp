/*
 * Puts a card's lock state on screen and into the saved preferences, and passes a tap on to the
 * menu. ManageLock changes the flag, overlays, text, colours and saved key together, so they agree
 * after each call. Select only raises the event and leaves the lock check to the listener.
 */
#include "game/unlockables/ThemeCardData.h"

#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "game/flow/SavedKeys.h"

void ThemeCardData::reflect(Reflector<ThemeCardData>& r) {
    r.field("themeType", &ThemeCardData::themeType)
        .field("priceUnit", &ThemeCardData::priceUnit)
        .field("price", &ThemeCardData::price)
        .field("displayImage", &ThemeCardData::displayImage)
        .field("d_lockColor", &ThemeCardData::d_lockColor)
        .field("d_unlockColor", &ThemeCardData::d_unlockColor)
        .field("displayTitle", &ThemeCardData::displayTitle)
        .field("o_lockColor", &ThemeCardData::o_lockColor)
        .field("o_unlockColor", &ThemeCardData::o_unlockColor)
        .field("conditionText", &ThemeCardData::conditionText)
        .field("lockImage", &ThemeCardData::lockImage)
        .field("isLocked", &ThemeCardData::isLocked)
        .method("Select", &ThemeCardData::Select);
}

void ThemeCardData::ManageLock(bool value) {
    isLocked = value;
    for (auto& o : lockImage)
        if (o) o->SetActive(value);
    // The text is written for locked and unlocked cards alike: a levelNo card with price 12 reads
    // "Level 12". Coins and Ads cards keep the text they already have.
    if (conditionText) {
        if (priceUnit == PriceUnit::NotAvailable) conditionText->setText("Coming Soon");
        else if (priceUnit == PriceUnit::levelNo) conditionText->setText("Level " + std::to_string(price));
    }
    if (displayImage) displayImage->color = value ? d_lockColor : d_unlockColor;
    if (displayTitle)
        for (Shadow* s : displayTitle->GetComponents<Shadow>()) s->effectColor = value ? o_lockColor : o_unlockColor;
    // Stored the other way round from the flag: locked is 0, which is also what the theme menu
    // assumes for a key never saved.
    PreferenceStore::SetInt(SavedKeys::ThemeKey(themeType), value ? 0 : 1);
}

void ThemeCardData::Select() {
    if (selected.empty()) Log::warningf("{}: theme card outside a theme menu", path());
    else selected.raise(*this);
}
