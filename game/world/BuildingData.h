#pragma once
#include <string>
#include <vector>

#include "engine/Prelude.h"

namespace engine {
class MeshRenderer;
class VirtualCamera;
}  // namespace engine

// One building of the world browser: its cameras, its level, its look while
// selected and the level number from which it can be played.
struct BuildingData {
    static void reflect(Reflector<BuildingData>& r);

    Ref<VirtualCamera> travelCam;   // live while the browser flies to or past it
    Ref<VirtualCamera> previewCam;  // frames the selected building
    TemplateRef level;              // its root carries a LevelManager_WorldMode
    float skyBoxValue = 1.15f;      // sky contrast while selected
    int buildingNumber = 0;         // 4 - position in the row
    // Their materials' "_Greyscale" is the colour amount: 0 grey, 1 full colour.
    std::vector<Ref<MeshRenderer>> buildingsMeshes;
    Ref<SceneObject> UI;            // lock overlay, shown while locked
    int unlockLevel = 0;            // saved level number from which it is playable

    // Locked while the saved level number is below unlockLevel.
    bool locked() const;
    void ShowLock() const;          // overlay on when locked, off otherwise
    void SetGreyscale(float amount) const;
    // Name of the building's object (the travel camera's parent), for logs.
    std::string objectName() const;
    // The travel camera takes the view: switched off and on again.
    void RaiseTravelCam() const;
};
