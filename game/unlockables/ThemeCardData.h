#pragma once
#include <vector>

#include "engine/Prelude.h"
#include "game/unlockables/PriceUnit.h"
#include "game/unlockables/ThemeType.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// One card of the theme menu. Its picture colour and its title's shadow
// colours show the lock state; an animator on the card (disabled until
// then) plays its unlock animation.
class ThemeCardData : public Component {
public:
    static void reflect(Reflector<ThemeCardData>& r);

    ThemeType themeType = ThemeType::Vanila;
    PriceUnit priceUnit = PriceUnit::levelNo;
    int price = 0;  // level number at which a levelNo card unlocks
    Ref<Image> displayImage;
    Color d_lockColor = Color::white();
    Color d_unlockColor = Color::white();
    Ref<SceneObject> displayTitle;
    Color o_lockColor = Color::white();
    Color o_unlockColor = Color::white();
    Ref<Text> conditionText;
    std::vector<Ref<SceneObject>> lockImage;
    bool isLocked = false;

    bool IsLocked() const { return isLocked; }
    void IsLocked(bool value) { ManageLock(value); }
    // Overlays, condition text, colours, and the saved theme key (0 locked, 1 unlocked).
    void ManageLock(bool value);
    // The card's button: raises `selected` for the menu that holds it.
    void Select();
    Event<ThemeCardData&> selected;
};
