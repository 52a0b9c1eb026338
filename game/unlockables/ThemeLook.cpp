/*
 * Picks the record of the saved theme and applies it: the sky material goes to the render
 * settings, the floor colour to the material handed in. The contrast functions work on whichever
 * skybox is set at the time, so a theme change also changes the material they read and write.
 */
#include "game/unlockables/ThemeLook.h"

#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "game/flow/SavedKeys.h"

void ThemeLook::SkyboxData::reflect(Reflector<SkyboxData>& r) {
    r.field("themeType", &SkyboxData::themeType)
        .field("skyBoxMaterial", &SkyboxData::skyBoxMaterial)
        .field("floorColor", &SkyboxData::floorColor);
}

ThemeLook::SkyboxData ThemeLook::GetSkybox(const std::vector<SkyboxData>& skyboxes, ThemeType type) {
    for (const auto& s : skyboxes)
        if (s.themeType == type) return s;
    // An empty list gives a default record: no sky material and a white floor.
    return skyboxes.empty() ? SkyboxData{} : skyboxes.front();
}

void ThemeLook::ChangeSkyBox(const std::vector<SkyboxData>& skyboxes, Material* floorMaterial) {
    auto theme = static_cast<ThemeType>(PreferenceStore::GetInt(SavedKeys::Theme, 0));
    GetSkybox(skyboxes, theme).ChangeSkyBox(floorMaterial);
}

void ThemeLook::SkyboxData::ChangeSkyBox(Material* floorMaterial) const {
    // A record without a sky material keeps the current sky, but the floor is still coloured.
    if (skyBoxMaterial) RenderSettings::setSkybox(skyBoxMaterial);
    SetFloorColor(floorMaterial, "_Color");
}

void ThemeLook::SkyboxData::SetFloorColor(Material* material, const std::string& property) const {
    if (!material || !material->HasProperty(property)) {
        Log::info("NO Such Varible Found!");
        return;
    }
    material->SetColor(property, floorColor);
}

float ThemeLook::GetMatrialValue() {
    Material* sky = RenderSettings::skybox();
    // A 0 can therefore mean no sky, no such property or a real contrast of 0.
    if (!sky || !sky->HasProperty("_ContrastValue")) return 0;
    return sky->GetFloat("_ContrastValue");
}

void ThemeLook::SetMatrialValue(float val) {
    Material* sky = RenderSettings::skybox();
    if (!sky || !sky->HasProperty("_ContrastValue")) {
        Log::info("NO Such Varible Found!");
        return;
    }
    sky->SetFloat("_ContrastValue", val);
}
