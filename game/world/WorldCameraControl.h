#pragma once
#include <vector>

#include "engine/Prelude.h"
#include "game/world/BuildingData.h"

namespace engine {
class Text;
class VirtualCamera;
}  // namespace engine

// The world browser, on the root of the browser level: a row of five
// buildings the camera flies along (numbers 4 at position 0 down to 0 at
// position 4), swipes between them and plays the selected one's level.
class WorldCameraControl : public Component {
public:
    static void reflect(Reflector<WorldCameraControl>& r);

    // Seconds a travel shot holds before the next one (the brain's blends
    // take 2 s, so the flight never comes to rest on the way).
    static constexpr double kTravelSeconds = 1.9;
    // Sky contrast and colour tweens of a selected building.
    static constexpr float kTweenSeconds = 2.f;

    std::vector<BuildingData> buildings;  // by position
    int buildingLength = 0;               // buildings - 1, set at set-up
    int currentBuilding = -1;             // position of the selected building; -1: none
    Ref<VirtualCamera> mainVC;
    int maxBuildings = 0;                 // number of the building the browser opens on
    Ref<SceneObject> playBtn;
    Ref<Text> lockNote;  // says at which level a selected locked building opens
    Coroutine swipeCoroutine;
    float minSwipeDistance = 50;          // screen pixels of horizontal travel
    Vec2 startTouchPosition{0}, endTouchPosition{0};

    void Start() override;   // set-up: opens on the building numbered maxBuildings
    void Update() override;  // swipe detection

    Routine EnableUI();      // the fly-through
    Routine SwipeAction(int index);
    void DetectSwipe();
    void CheckSwipe();
    void OnSwipeRight();
    void OnSwipeLeft();
    void PlayLvlBtn();
    void BackBtn();
    void IncreaseCompletedBuilding();
    // A tap during the fly-through: straight to the building it flies to.
    void SkipTour();
    bool touring() const { return touring_; }

    // The selected building (null before the fly-through reaches one).
    const BuildingData* current() const;
    // True while a fly-through or swipe routine runs.
    bool moving() const { return bool(swipeCoroutine); }

private:
    void TweenSky(float to);
    void TweenColour(const BuildingData& b);  // "_Greyscale" to 1 over kTweenSeconds
    void StopRunning();
    // The fly-through's end: the building at `position` selected.
    void Arrive(size_t position);
    void ShowLockNote(const BuildingData* locked);
    bool touchBegan_ = false;
    bool touring_ = false;
};
