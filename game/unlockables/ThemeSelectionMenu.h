#pragma once
#include <vector>

#include "engine/Prelude.h"
#include "game/unlockables/ThemeType.h"

namespace engine {
class Image;
class Scrollbar;
}  // namespace engine
class ThemeCardData;

// The theme menu: a scrolling row of theme cards. Opened from the main
// menu to choose a theme, or by the theme slider to play the unlock
// sequence of a theme just reached. It tells whoever opened it (the game
// manager) through its events.
class ThemeSelectionMenu : public Component {
public:
    static void reflect(Reflector<ThemeSelectionMenu>& r);

    void Awake() override;  // hears its cards
    void OnDestroy() override;

    Event<> themeSelected;  // a theme was saved: the sky and floor follow it
    Event<> unlockPlayed;   // an unlock animation started: the confetti follows
    Event<> closed;         // the close button, before the menu goes

    std::vector<Ref<ThemeCardData>> themes;  // display order; at least two
    Ref<Image> currentSelectUI;              // selection frame
    Ref<Scrollbar> scrollbar;                // scroll position of the row

    void StartMenu(bool unlockSpecific, ThemeType unlockTheme);
    void PlayUnlockSequence(ThemeType type);
    void SelectTheme(ThemeCardData& card);
    void SelectTheme(ThemeType type, bool closeMenu);
    void SetupCurrentSelectionUI(ThemeCardData& card);
    ThemeCardData* GetThemeCard(ThemeType type) const;
    void CloseBtn();

private:
    void ScrollTo(ThemeCardData& card);
};
