/*
 * Works out from the saved level number whether one building is open, and shows that through its
 * overlay, materials and cameras. The lock is not stored, so each call follows the save as it then
 * stands.
 */
#include "game/world/BuildingData.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "game/flow/SavedKeys.h"

void BuildingData::reflect(Reflector<BuildingData>& r) {
    r.field("travelCam", &BuildingData::travelCam)
        .field("previewCam", &BuildingData::previewCam)
        .field("level", &BuildingData::level)
        .field("skyBoxValue", &BuildingData::skyBoxValue)
        .field("buildingNumber", &BuildingData::buildingNumber)
        .field("buildingsMeshes", &BuildingData::buildingsMeshes)
        .field("UI", &BuildingData::UI)
        .field("unlockLevel", &BuildingData::unlockLevel);
}

// The number itself already opens the building: with unlockLevel 200, a saved 199 is locked and
// 200 is open.
bool BuildingData::locked() const {
    return PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault) < unlockLevel;
}

void BuildingData::ShowLock() const {
    if (UI) UI->SetActive(locked());
}

void BuildingData::SetGreyscale(float amount) const {
    for (const auto& r : buildingsMeshes)
        if (MeshRenderer* mr = r.get()) mr->material().SetFloat("_Greyscale", amount);
}

void BuildingData::RaiseTravelCam() const {
    if (!travelCam) return;
    // The camera may still be active from an earlier flight, and activating an active object
    // changes nothing, so it goes off first.
    travelCam->gameObject().SetActive(false);
    travelCam->gameObject().SetActive(true);
}

std::string BuildingData::objectName() const {
    if (!travelCam) return "(building without a travel camera)";
    Transform* parent = travelCam->transform().parent();
    return parent ? parent->gameObject().name() : travelCam->gameObject().name();
}
