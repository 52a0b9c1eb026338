/*
 * Drives the building browser: an opening flight along the row, then one move per swipe. Start
 * works out which building to open on and launches EnableUI, which flies there and hands over to
 * Arrive; a tap takes the shortcut through SkipTour. Touches go from DetectSwipe to CheckSwipe and
 * on to SwipeAction, which moves one position. The flight and the swipes share swipeCoroutine, so
 * StopRunning has to come before a new routine starts. Positions count up along the row while
 * building numbers count down.
 */
#include "game/world/WorldCameraControl.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Tween.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManager.h"
#include "game/flow/SavedKeys.h"

void WorldCameraControl::reflect(Reflector<WorldCameraControl>& r) {
    r.field("buildings", &WorldCameraControl::buildings)
        .field("mainVC", &WorldCameraControl::mainVC)
        .field("playBtn", &WorldCameraControl::playBtn)
        .field("lockNote", &WorldCameraControl::lockNote)
        .field("minSwipeDistance", &WorldCameraControl::minSwipeDistance)
        .method("OnSwipeRight", &WorldCameraControl::OnSwipeRight)
        .method("OnSwipeLeft", &WorldCameraControl::OnSwipeLeft)
        .method("PlayLvlBtn", &WorldCameraControl::PlayLvlBtn)
        .method("BackBtn", &WorldCameraControl::BackBtn)
        .method("IncreaseCompletedBuilding", &WorldCameraControl::IncreaseCompletedBuilding)
        .method("SkipTour", &WorldCameraControl::SkipTour);
}

namespace {
void setActive(const Ref<VirtualCamera>& c, bool on) {
    if (c) c->gameObject().SetActive(on);
}
}  // namespace

const BuildingData* WorldCameraControl::current() const {
    if (currentBuilding < 0 || currentBuilding >= int(buildings.size())) return nullptr;
    return &buildings[size_t(currentBuilding)];
}

void WorldCameraControl::Start() {
    if (playBtn) playBtn->SetActive(false);
    buildingLength = int(buildings.size()) - 1;
    int level = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
    // Integer division: level number 250 gives 2.
    int available = level / 100;  // one more building per 100 level numbers
    Log::infof("{}unlocked building number", available);
    PreferenceStore::SetInt(SavedKeys::availableBuildings, available);
    int completed = PreferenceStore::GetInt(SavedKeys::completedBuildings, 0);
    // The smallest limit wins: with five buildings, 2 available and 1 completed, min(4, 2, 1)
    // opens on number 1. The outer max turns the -1 of an empty list into 0.
    maxBuildings = std::max(0, std::min({buildingLength, available, completed}));
    for (const BuildingData& b : buildings) {
        setActive(b.previewCam, false);
        setActive(b.travelCam, false);
    }
    // Turns the number into a position, here 4 - 1 = 3. It is set before the flight starts, so a
    // swipe on the way already counts from the destination.
    currentBuilding = buildingLength - maxBuildings;
    ShowLockNote(nullptr);
    setActive(mainVC, true);
    // Set before the routine starts, because the routine itself clears it at its end.
    touring_ = true;
    swipeCoroutine = StartCoroutine(EnableUI());
}

Routine WorldCameraControl::EnableUI() {
    for (size_t i = 0; i < buildings.size(); ++i) {
        const BuildingData& x = buildings[i];
        Log::info(x.objectName());
        setActive(x.travelCam, true);
        x.ShowLock();
        x.SetGreyscale(0);
        co_await WaitForSeconds{kTravelSeconds};
        // The flight goes from position 0 towards lower numbers and stops at the match. For number
        // 1 it passes positions 0 to 3, four shots of 1.9 seconds, or 7.6 in all. If nothing
        // matches, it runs out with PLAY still hidden.
        if (x.buildingNumber != maxBuildings) continue;
        Arrive(i);
        break;
    }
    touring_ = false;
    swipeCoroutine = {};
}

// Shared by the full flight and the skipped one, so both end with the same camera, sky, button and
// colour.
void WorldCameraControl::Arrive(size_t position) {
    const BuildingData& x = buildings[position];
    setActive(x.previewCam, true);
    currentBuilding = int(position);
    TweenSky(x.skyBoxValue);
    if (playBtn) playBtn->SetActive(true);
    TweenColour(x);
}

void WorldCameraControl::SkipTour() {
    if (!touring_) return;
    // The flight must be stopped first, or it would go on switching travel cameras after the jump.
    StopRunning();
    touring_ = false;
    // What the flight would have shown on its way: every lock, the grey.
    for (const BuildingData& b : buildings) {
        b.ShowLock();
        b.SetGreyscale(0);
    }
    // Runs after the greying, so the colour tween of the chosen building starts from 0.
    for (size_t i = 0; i < buildings.size(); ++i)
        if (buildings[i].buildingNumber == maxBuildings) Arrive(i);
}

// Null hides the note; a building with unlockLevel 300 shows "OPENS AT LEVEL 300".
void WorldCameraControl::ShowLockNote(const BuildingData* locked) {
    Text* note = lockNote.get();
    if (!note) return;
    note->gameObject().SetActive(locked != nullptr);
    if (locked) note->setText("OPENS AT LEVEL " + std::to_string(locked->unlockLevel));
}

void WorldCameraControl::TweenColour(const BuildingData& b) {
    for (const auto& r : b.buildingsMeshes) {
        MeshRenderer* mr = r.get();
        if (!mr) continue;
        Material* m = &mr->material();
        // Starts from the material's present value, so a building already in full colour goes from
        // 1 to 1 and shows no change.
        Tween::Value(&gameObject(), m->GetFloat("_Greyscale"), 1.f, kTweenSeconds,
                     [m](float v) { m->SetFloat("_Greyscale", v); });
    }
}

void WorldCameraControl::TweenSky(float to) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // Held as a Ref and looked up at each step, so the tween does nothing once the game manager is
    // gone.
    Ref<GameManager> target(gm);
    Tween::Value(&gameObject(), gm->GetMatrialValue(), to, kTweenSeconds, [target](float v) {
        if (GameManager* g = target.get()) g->SetMatrialValue(v);
    });
}

void WorldCameraControl::Update() { DetectSwipe(); }

void WorldCameraControl::DetectSwipe() {
    // Touches only; on a desktop the mouse's first button is reported as one.
    if (Input::touchCount() <= 0) return;
    Touch t = Input::GetTouch(0);
    if (t.phase == TouchPhase::Began) {
        // Where it landed: moves that came in the same frame are already
        // in its position (a quick flick between two frames).
        startTouchPosition = t.position - t.deltaPosition;
        touchBegan_ = true;
    } else if (t.phase == TouchPhase::Ended && touchBegan_) {
        // Only a touch this browser saw begin: the tap on the world button
        // that opened it ends here too.
        touchBegan_ = false;
        endTouchPosition = t.position;
        CheckSwipe();
    }
}

void WorldCameraControl::CheckSwipe() {
    float dx = endTouchPosition.x - startTouchPosition.x;
    // Only horizontal travel counts: at the default of 50, a dx of 49 is a tap and 50 a swipe, and
    // a purely vertical drag is a tap too.
    if (std::abs(dx) < minSwipeDistance) {
        SkipTour();  // a tap: nothing during the fly-through waits for it
        return;
    }
    if (dx > 0) OnSwipeRight();
    else OnSwipeLeft();
}

// Stops the routine only and leaves the sky and colour tweens alone. Emptying the handle makes
// moving() false until the caller starts another routine.
void WorldCameraControl::StopRunning() {
    if (swipeCoroutine) StopCoroutine(swipeCoroutine);
    swipeCoroutine = {};
    touring_ = false;  // a swipe during the fly-through ends it too
}

void WorldCameraControl::OnSwipeRight() {
    const BuildingData* c = current();
    int number = c ? c->buildingNumber : maxBuildings;
    Log::infof("Swiped Right {}", number);
    // Number 0 is the last position, so there is nothing further this way; the running routine is
    // left undisturbed.
    if (number <= 0) return;
    StopRunning();
    swipeCoroutine = StartCoroutine(SwipeAction(+1));
}

void WorldCameraControl::OnSwipeLeft() {
    const BuildingData* c = current();
    int number = c ? c->buildingNumber : maxBuildings;
    Log::infof("Swiped Left {}", number);
    // The highest number sits at position 0, the other end of the row.
    if (number >= buildingLength) return;
    StopRunning();
    swipeCoroutine = StartCoroutine(SwipeAction(-1));
}

Routine WorldCameraControl::SwipeAction(int index) {
    if (playBtn) playBtn->SetActive(false);
    ShowLockNote(nullptr);
    int number = maxBuildings;
    if (const BuildingData* c = current()) {
        setActive(c->previewCam, false);
        number = c->buildingNumber;
    }
    // The position is 4 - number, plus the step. From number 3 (position 1), +1 gives 2 and -1
    // gives 0. The 4 assumes a row of five buildings.
    int position = index - number + 4;
    if (position < 0 || position >= int(buildings.size())) {
        Log::errorf("{}: no building at position {}", path(), position);
        swipeCoroutine = {};
        co_return;
    }
    // Changed before the wait, so another swipe during the 1.9 seconds moves on from this building
    // and not from the one left behind.
    currentBuilding = position;
    const BuildingData& b = buildings[size_t(position)];
    // Switching it off and on lets a travel camera left active by an earlier pass take the view
    // again.
    b.RaiseTravelCam();
    bool isLocked = b.locked();
    b.ShowLock();
    TweenSky(b.skyBoxValue);
    co_await WaitForSeconds{kTravelSeconds};
    if (!isLocked) {
        setActive(b.previewCam, true);
        if (playBtn) playBtn->SetActive(true);
        // An open building the fly-through greyed on its way comes to colour,
        // so grey means locked; locked ones stay grey.
        TweenColour(b);
    } else {
        ShowLockNote(&b);  // no PLAY: the player is told when it opens
    }
    swipeCoroutine = {};
}

// The lock is not tested here; SwipeAction keeps PLAY hidden when it stops at a locked building.
void WorldCameraControl::PlayLvlBtn() {
    GameManager* gm = GameManager::instance.get();
    const BuildingData* c = current();
    if (!gm || !c) return;
    if (!c->level) {
        Log::errorf("{}: building {} has no level", path(), c->buildingNumber);
        return;
    }
    gm->StartCustomLevel(c->level.get(), false);
    gm->ChangePunch(false, 0);
}

void WorldCameraControl::BackBtn() {
    if (GameManager* gm = GameManager::instance.get()) gm->CloseWorld();
}

// Raises the same saved count as a won building level. maxBuildings does not follow until Start
// next computes it.
void WorldCameraControl::IncreaseCompletedBuilding() {
    PreferenceStore::SetInt(SavedKeys::completedBuildings, PreferenceStore::GetInt(SavedKeys::completedBuildings, 0) + 1);
}
