#pragma once
#include <string>
#include <vector>

#include "engine/Prelude.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class WeaponData;

// One card of the weapon menu: its catalogue entry, picture, button, lock
// overlays and the rewarded-ad counter ("2/3").
class WeaponCardTemplate : public Component {
public:
    static void reflect(Reflector<WeaponCardTemplate>& r);

    Ref<WeaponData> weapon;         // the catalogue entry; the menu fills it from the catalogue
    Ref<Image> displayImage;        // card picture; the weapon's display model is shown on it
    Ref<Button> playerButton;       // calls the menu's SelectWeapon with the card's index
    std::vector<Ref<SceneObject>> lockImage;  // shown while locked
    Ref<Text> adText;               // watched count, "/", price
    bool isLocked = false;

    bool IsLocked() const { return isLocked; }
    void IsLocked(bool value) { ManageLock(value); }
    // Shows or hides the lock overlays and saves the weapon key (0 locked, 1 unlocked).
    void ManageLock(bool value);
    // Rewarded ads watched for this card's weapon, and the counter text.
    int WatchedAds() const;
    void ShowCount(int watched);
};
