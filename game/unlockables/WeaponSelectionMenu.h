#pragma once
#include <vector>

#include "engine/Prelude.h"
#include "game/unlockables/PluginCallbackManager.h"

class WeaponCardTemplate;

// The weapon menu: one card per catalogue entry (card i shows entry i of
// the game manager's punchesVariations). Tapping an unlocked card selects
// it; tapping a locked card priced in ads asks for one rewarded ad, which
// counts toward its price. It is the reward context of those ads, so it
// must stay open until they pay out. Whoever opens it hands it the
// catalogue and the debug switch, and hears `closed`.
class WeaponSelectionMenu : public Component, public PluginCallbackManager::MenuRewards {
public:
    static void reflect(Reflector<WeaponSelectionMenu>& r);

    std::vector<Ref<WeaponCardTemplate>> weapons;
    Ref<Transform> weaponPosition;          // where the selected weapon's display model shows
    Ref<SceneObject> currentSelectedWeapon; // the display model shown now
    Ref<Transform> currentSelectUI;         // selection frame, moved onto the selected card
    int _weaponIndex = 0;                   // card last tapped
    std::vector<TemplateRef> catalogue;     // handed at opening: the game manager's punchesVariations
    bool debugUnlocks = false;              // handed at opening: debug mode grants ad unlocks at once
    Event<> closed;                         // the close button, before the menu goes

    void Start() override;  // locks, counters, the saved selection
    void SelectWeapon(int weaponIndex);
    void _UnlockWeapon() override;  // one rewarded ad paid out for card _weaponIndex
    void CloseBtn();

private:
    WeaponCardTemplate* card(int index) const;
    void UnlockWeaponGuarded();
};
