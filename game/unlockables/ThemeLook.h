#pragma once
// The look of a theme on the scene: the sky and the floor colour per theme,
// and the sky's contrast that world mode animates. The game manager owns
// the records (its editor fields) and hands them in.
#include <string>
#include <vector>

#include "engine/Prelude.h"
#include "game/unlockables/ThemeType.h"

namespace engine {
class Material;
}

class ThemeLook {
public:
    // Skybox and floor colour of one theme.
    struct SkyboxData {
        static void reflect(Reflector<SkyboxData>& r);
        ThemeType themeType = ThemeType::Vanila;
        Asset<Material> skyBoxMaterial;
        Color floorColor = Color::white();

        // Makes skyBoxMaterial the scene's sky, then colours the floor.
        void ChangeSkyBox(Material* floorMaterial) const;
        void SetFloorColor(Material* material, const std::string& property) const;
    };

    // The first record of `type`; the first record when none matches.
    static SkyboxData GetSkybox(const std::vector<SkyboxData>& skyboxes, ThemeType type);
    // The saved theme's sky and floor colour.
    static void ChangeSkyBox(const std::vector<SkyboxData>& skyboxes, Material* floorMaterial);
    // The sky's "_ContrastValue": 0 when it has none; a failed write is logged.
    static float GetMatrialValue();
    static void SetMatrialValue(float val);
};
