#pragma once
#include <optional>
#include <vector>

#include "engine/Prelude.h"
#include "game/unlockables/ThemeType.h"

namespace engine {
class Image;
class Slider;
class Sprite;
}  // namespace engine

// Progress bar toward the next theme's unlock level. When it fills it
// raises the engine's themeReached; the game manager opens the theme menu.
class MenuThemeSlider : public Component {
public:
    struct SliderData {
        static void reflect(Reflector<SliderData>& r);
        ThemeType themeType = ThemeType::Vanila;
        Asset<Sprite> icon;
        int unlockCondition = 0;  // level number at which it unlocks
    };

    static void reflect(Reflector<MenuThemeSlider>& r);

    Ref<Image> displayIcon;
    std::vector<SliderData> themeData;  // ascending unlockCondition; first <= 0
    Ref<Slider> slider;
    int currentThemeIndex = 0;
    bool completed = false;

    void SetUpSlider(bool resetSlider);
    void AddLevel(float delay);  // AddLevel() after delay seconds
    void AddLevel();
    void OnEnable() override;

private:
    void OpenUnlock(ThemeType reached);
    Routine OpenPendingUnlock();
    std::optional<ThemeType> pendingUnlock_;  // reached while the bar was hidden
};
