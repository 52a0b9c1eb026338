/*
 * Runs the level cycle: StartLevel builds a level from a template, the cleared level reports back
 * by event, and EndLevel saves the progress and schedules StartNextLevel. That call either offers
 * a locked weapon on a preview level or starts the next normal one. The theme menu, weapon menu
 * and world mode remove the weapon in play, and closing them brings one back through ChangePunch.
 * nextLevelPending_, the cancelled Invokes and the stored coroutine handles keep work scheduled
 * for one level from acting on the next.
 */
#include "game/flow/GameManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "ads/AdController.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentReload.h"
#include "engine/core/IntRange.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Text.h"
#include "game/combat/ArmController.h"
#include "game/flow/AdPacing.h"
#include "game/flow/AlertMessage.h"
#include "game/flow/ConfettiPlacement.h"
#include "game/flow/GameEvents.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelProgress.h"
#include "game/flow/SavedKeys.h"
#include "game/opponents/OpponentScript.h"
#include "game/unlockables/MenuThemeSlider.h"
#include "game/unlockables/PluginCallbackManager.h"
#include "game/unlockables/ThemeSelectionMenu.h"
#include "game/unlockables/WeaponData.h"
#include "game/unlockables/WeaponSelectionMenu.h"
#include "sdk/analytics/AnalyticsService.h"
#include "shell/RemoteSettings.h"

namespace {

// The cast matters: toupper is undefined for a negative char. It works byte by byte, so a
// multi-byte character is not converted as a whole.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

AdController* ads() { return AdController::instance.get(); }

}  // namespace

// Content that refers to a field or method by one of these strings stops matching when the string
// changes, so odd spellings such as "_thmemeMenu" have to stay. The cast on OpenThemeMenu picks
// the overload without arguments.
void GameManager::reflect(Reflector<GameManager>& r) {
    r.field("levels", &GameManager::levels)
        .field("currentLevel", &GameManager::currentLevel)
        .field("_previewLevel", &GameManager::_previewLevel)
        .field("previewLevelObj", &GameManager::previewLevelObj)
        .field("previewMenu", &GameManager::previewMenu)
        .field("_previewIndex", &GameManager::_previewIndex)
        .field("ground", &GameManager::ground)
        .field("currentLevelNo", &GameManager::currentLevelNo)
        .field("levelNo", &GameManager::levelNo)
        .field("tutorialObj", &GameManager::tutorialObj)
        .field("congratulationText", &GameManager::congratulationText)
        .field("skipBtn", &GameManager::skipBtn)
        .field("restartBtn", &GameManager::restartBtn)
        .field("alertMessage", &GameManager::alertMessage)
        .field("canvas", &GameManager::canvas)
        .field("currentPunchIndex", &GameManager::currentPunchIndex)
        .field("currentPunch", &GameManager::currentPunch)
        .field("punchesVariations", &GameManager::punchesVariations)
        .field("playerCamera", &GameManager::playerCamera)
        .field("mainMenu", &GameManager::mainMenu)
        .field("weaponsMenu", &GameManager::weaponsMenu)
        .field("themeMenu", &GameManager::themeMenu)
        .field("_thmemeMenu", &GameManager::_thmemeMenu)
        .field("mousePosition", &GameManager::mousePosition)
        .field("debugCondition", &GameManager::debugCondition)
        .field("DebugMenu", &GameManager::DebugMenu)
        .field("worldLevel", &GameManager::worldLevel)
        .field("worldBtn", &GameManager::worldBtn)
        .field("buildingBackBtn", &GameManager::buildingBackBtn)
        .field("defaultSkyBoxValue", &GameManager::defaultSkyBoxValue)
        .field("themeSlider", &GameManager::themeSlider)
        .field("confetti", &GameManager::confetti)
        .field("congratulationSound", &GameManager::congratulationSound)
        .field("isDebug", &GameManager::isDebug)
        .field("skyboxes", &GameManager::skyboxes)
        .field("previewEveryLevels", &GameManager::previewEveryLevels)
        .method("StartLevel", &GameManager::StartLevel)
        .method("IncreaseLevel", &GameManager::IncreaseLevel)
        .method("StartNextLevel", &GameManager::StartNextLevel)
        .method("RestartLevel", &GameManager::RestartLevel)
        .method("RestartScene", &GameManager::RestartScene)
        .method("ShowRateMenu", &GameManager::ShowRateMenu)
        .method("SetLevel", &GameManager::SetLevel)
        .method("SkipLevelBtn", &GameManager::SkipLevelBtn)
        .method("ActivateTutorial", &GameManager::ActivateTutorial)
        .method("DebugInput", &GameManager::DebugInput)
        .method("ResetDebugVarible", &GameManager::ResetDebugVarible)
        .method("StartAutoLevelPreview", &GameManager::StartAutoLevelPreview)
        .method("StopAutoLevelPreview", &GameManager::StopAutoLevelPreview)
        .method("DestroyMe", &GameManager::DestroyMe)
        .method("PlayConfetti", &GameManager::PlayConfetti)
        .method("_PlayConfetti", &GameManager::_PlayConfetti)
        .method("CelebrateWin", &GameManager::CelebrateWin)
        .method("ChangeSkyBox", &GameManager::ChangeSkyBox)
        .method("SetMatrialValue", &GameManager::SetMatrialValue)
        .method("StartWorld", &GameManager::StartWorld)
        .method("CloseWorld", &GameManager::CloseWorld)
        .method("EndBuildingLevel", &GameManager::EndBuildingLevel)
        .method("OpenThemeMenu", static_cast<void (GameManager::*)()>(&GameManager::OpenThemeMenu))
        .method("CloseThemeMenu", &GameManager::CloseThemeMenu)
        .method("OpenWeaponsMenu", &GameManager::OpenWeaponsMenu)
        .method("UnlockPunchBtn", &GameManager::UnlockPunchBtn)
        .method("_UnlockPunch", &GameManager::_UnlockPunch)
        .method("ClosePreview", &GameManager::ClosePreview);
}

// --- lifecycle ---------------------------------------------------------

void GameManager::Awake() {
    // A manager left from a scene that was replaced reads as null here.
    firstManager_ = !instance || instance.get() == this;
    // firstManager_ has to be worked out before this line; afterwards `instance` is this manager
    // and the test would always hold.
    instance = this;
    // These events live outside the manager, so each add needs its matching remove in OnDestroy.
    AdController::events(engine()).interstitialLeadMethod.add(this, &GameManager::ShowCongratulationForAd);
    GameState& state = GameState::of(engine());
    state.levelCleared.add(this, &GameManager::OnLevelCleared);
    state.opponentDown.add(this, &GameManager::OnOpponentDown);
    state.themeReached.add(this, &GameManager::OnThemeReached);
    state.alertWanted.add(this, &GameManager::OnAlertWanted);
    ContentReload::of(engine()).templateReloaded.add(this, &GameManager::OnTemplateReloaded);
}

// Takes back the six subscriptions made in Awake; a new one there needs its line here too.
void GameManager::OnDestroy() {
    AdController::events(engine()).interstitialLeadMethod.remove(this, &GameManager::ShowCongratulationForAd);
    GameState& state = GameState::of(engine());
    state.levelCleared.remove(this, &GameManager::OnLevelCleared);
    state.opponentDown.remove(this, &GameManager::OnOpponentDown);
    state.themeReached.remove(this, &GameManager::OnThemeReached);
    state.alertWanted.remove(this, &GameManager::OnAlertWanted);
    ContentReload::of(engine()).templateReloaded.remove(this, &GameManager::OnTemplateReloaded);
}

// Levels, the theme slider and the menus report here by event; only the
// registered manager acts, as their reach through `instance` used to.
void GameManager::OnLevelCleared(LevelManager&) {
    // The 1.5 seconds leave room for CelebrateWin before the level changes; false keeps the streak
    // that AtLevelEnd sets.
    if (instance.get() == this) EndLevel(1.5f, false);
}

// Remembered for CelebrateWin, which places the confetti at this body. The latest report wins.
void GameManager::OnOpponentDown(OpponentScript& o) { lastDown_ = &o; }

void GameManager::OnThemeReached(ThemeType type) {
    if (instance.get() == this) OpenThemeMenu(true, type);
}

void GameManager::OnThemeUnlockPlayed() { PlayConfetti(1.5f); }

void GameManager::OnAlertWanted(const std::string& message) {
    if (instance.get() == this) ShowAlertMessage(message);
}

// Shows the same text as CelebrateWin; the next StartLevel hides it again.
void GameManager::ShowCongratulationForAd() {
    if (instance.get() == this && congratulationText) congratulationText->SetActive(true);
}

void GameManager::Start() {
    world_.RecordCameraHome(playerCamera.get());  // where world mode puts the view back
    // A manager that found another one registered in Awake skips this block, so it builds no level
    // and no weapon of its own.
    if (firstManager_) {
        Haptics::Init();
        // No weapon exists yet, so the level begins with a null arm; ChangePunch below hands it
        // the real one through SetArm.
        StartLevel();
        if (skipBtn) skipBtn->SetActive(false);
        // The 0 is ignored: without preview, ChangePunch goes by the saved weapon index.
        ChangePunch(false, 0);
        if (ground) {
            if (auto* mr = ground->GetComponent<MeshRenderer>()) floorMat = &mr->material();
        }
        if (previewMenu) previewMenu->SetActive(false);
        if (DebugMenu) DebugMenu->SetActive(false);
        // Has to follow the floor lookup above, because it passes floorMat on to ThemeLook.
        ChangeSkyBox();
        if (RemoteBanner()) AdPacing::ShowBanner();
    }
    SetMatrialValue(defaultSkyBoxValue);
    if (themeSlider) themeSlider->SetUpSlider(false);
}

// --- remote entries ----------------------------------------------------

namespace {
RemoteSettings& remote(const Component& c) { return RemoteSettings::of(c.engine()); }
}  // namespace

bool GameManager::RemoteInterstitialAtLevelEnd() { return remote(*this).Show_Interstitial_Ad(); }
bool GameManager::RemoteBanner() { return remote(*this).Show_Banner_Ad(); }
int GameManager::RemoteLevelThreshold() { return remote(*this).Level_Threshold(); }
int GameManager::RemoteWorldButtonLevel() { return remote(*this).World_Button_Level(); }

// --- levels ------------------------------------------------------------

int GameManager::savedListIndex() { return LevelProgress::SavedListIndex(levelCount()); }

// Clears currentLevel first, so it reads null after any failure here. The old level's object is
// not destroyed; that is the caller's part, through DestroyCurrentLevel.
void GameManager::CreateLevel(SceneObject* tmpl) {
    currentLevel.reset();
    if (!tmpl) {
        Log::errorf("{}: no level template to create", path());
        return;
    }
    SceneObject* lvl = Instantiate(*tmpl);
    if (!lvl) return;
    currentLevel = lvl->GetComponent<LevelManager>();
    // The back button appears only in a level that can be left, the same test EndBuildingLevel
    // makes.
    if (buildingBackBtn) buildingBackBtn->SetActive(currentLevel && currentLevel->leavable());
    if (currentLevel) currentLevel->Begin({ground, currentArm(), playerCamera});
    else Log::errorf("{}: level \"{}\" has no LevelManager on its root", path(), lvl->name());
}

// Leaves the currentLevel reference as it is; CreateLevel resets it when the next level is made.
void GameManager::DestroyCurrentLevel() {
    if (currentLevel) Destroy(&currentLevel->gameObject());
}

// Sets up the HUD and builds a level from the saved progress. It does not remove the level in
// play, so StartNextLevel and RebuildLevel destroy that one first.
void GameManager::StartLevel() {
    if (skipBtn) skipBtn->SetActive(false);
    // Read from the saved key, not carried over in the member, so a new number must be saved
    // before this runs, as IncreaseLevel and SetLevel do.
    levelNo = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
    const RemoteSettings& rv = remote(*this);
    AdPacing::AtLevelStart(rv.Show_Banner_Ad());
    // A restart during the wait after a win would otherwise let the old level's celebration go off
    // in the new one.
    CancelInvoke(&GameManager::CelebrateWin);
    if (congratulationText) congratulationText->SetActive(false);
    if (confetti) confetti->SetActive(false);  // a won level's confetti ends with it
    if (currentLevelNo) currentLevelNo->setText("Level: " + std::to_string(levelNo));
    if (tutorialObj) tutorialObj->SetActive(levelNo == 1);
    if (worldBtn) worldBtn->SetActive(levelNo >= rv.World_Button_Level());

    SceneObject* tmpl = nullptr;
    // The weapon offer plays its own template, and the saved list position is not consulted.
    if (_previewLevel) {
        tmpl = previewLevelObj.get();
    } else if (levels.empty()) {
        Log::errorf("{}: the level list is empty; no level to start", path());
    } else {
        tmpl = levels[size_t(savedListIndex())].get();
    }
    CreateLevel(tmpl);

    // A new level in play: its end may be reported again, and the skip
    // button shows 5 seconds into it. A level change still pending from
    // the previous level (a restart or skip during its wait) would destroy
    // this fresh level and build another.
    CancelInvoke(&GameManager::StartNextLevel);
    nextLevelPending_ = false;
    // An old wait would show the button early: after a restart 4 seconds into a level, it would
    // appear 1 second into the new one.
    if (skipRoutine_) StopCoroutine(skipRoutine_);
    skipRoutine_ = StartCoroutine(ActivateSkip());
}

// Ends the level in play once. Progress moves immediately, while the level itself stays until
// StartNextLevel runs `delay` seconds later; StartLevel and StartCustomLevel clear the pending
// flag.
void GameManager::EndLevel(float delay, bool resetStreak) {
    if (nextLevelPending_) {
        // A second cause (a prop, a paid skip) finishing the same level.
        Log::warningf("{}: EndLevel ignored: level {} has already ended", path(), levelNo);
        return;
    }
    nextLevelPending_ = true;
    // Must come before the level change, since StartLevel reads the saved number. A preview level
    // earns no progress.
    if (!_previewLevel) IncreaseLevel();
    // Has to follow IncreaseLevel: AtLevelEnd moves the streak in there, and AtSkip then sets it
    // to 1 whatever the result was.
    if (resetStreak) AdPacing::AtSkip();
    if (skipBtn) skipBtn->SetActive(false);
    if (skipRoutine_) {
        StopCoroutine(skipRoutine_);
        skipRoutine_ = {};
    }
    // A won level is celebrated during its wait; a skip moves on at once.
    if (delay > 0 && !_previewLevel) Invoke(&GameManager::CelebrateWin, std::min(kCelebrationDelay, delay));
    // Scheduled even for a delay of 0, and by method, so that StartLevel and StartWorld can cancel
    // it while it is pending.
    Invoke(&GameManager::StartNextLevel, delay);
}

// Advances the saved progress by one level, together with the streak, the ad, the analytics event
// and the theme slider. An empty level list leaves all of them unchanged.
void GameManager::IncreaseLevel() {
    int L = levelCount();
    if (L <= 0) {
        Log::errorf("{}: the level list is empty; progress not advanced", path());
        return;
    }
    // The old list index has to be read before Save overwrites it below.
    int a = savedListIndex();
    int b = SaturatingAdd(levelNo, 1);  // a saved number at INT_MAX stays there
    levelNo = b;
    int c = LevelProgress::NextListIndex(a, b, L);

    const RemoteSettings& rv = remote(*this);
    AdPacing::AtLevelEnd(b, rv.Level_Threshold(), rv.Show_Interstitial_Ad());
    GameEvents::Send("Levels", {AnalyticsParameter("LevelStarted", std::to_string(b))});
    LevelProgress::Save(c, b);
    if (themeSlider) themeSlider->AddLevel(1.f);
    // Needs the streak as AtLevelEnd has just left it. The prompt is only noted here and shown by
    // StartNextLevel, so it does not cover the celebration.
    if (AdPacing::RateDue(b)) rateAfterWin_ = true;
}

void GameManager::StartNextLevel() {
    DestroyCurrentLevel();
    // When OfferPreview returns true it has already called StartLevel for the preview level; a
    // second call would build another level on top.
    if (!OfferPreview()) StartLevel();
    if (rateAfterWin_) {
        // Cleared before the prompt, so one due win asks once.
        rateAfterWin_ = false;
        ShowRateMenu();
    }
}

void GameManager::RestartLevel() {
    if (!currentLevel) return;
    // The player's restart (the button); the telemetry report counts them from this line.
    Log::infof("{}: level {} restarted", path(), levelNo);
    RebuildLevel();
}

// Builds the level again without the log line of RestartLevel, so theme changes and template
// reloads do not count as player restarts. During the wait after a normal win the progress is
// already saved, so the level built is the next one, not the one just won.
void GameManager::RebuildLevel() {
    if (!currentLevel) return;
    DestroyCurrentLevel();
    StartLevel();
}

// A template saved while the game runs: the level or weapon in play made
// from it is made again from the new one, the saved progress untouched.
void GameManager::OnTemplateReloaded(const std::string& name) {
    if (instance.get() != this) return;
    // In world mode the saved index does not describe the level in play, and with an empty list
    // there would be no entry to index.
    if (currentLevel && !worldMode() && (_previewLevel || !levels.empty())) {
        const TemplateRef& level = _previewLevel ? previewLevelObj : levels[size_t(savedListIndex())];
        if (level.name == name) RebuildLevel();
    }
    if (currentPunch && currentPunchIndex >= 0 && currentPunchIndex < int(punchesVariations.size()) &&
        punchesVariations[size_t(currentPunchIndex)].name == name) {
        auto* data = currentPunch->GetComponent<WeaponData>();
        // Keeps the weapon's preview mode. A weapon without a controller counts as not previewed,
        // and ChangePunch then uses the saved index instead of the one passed.
        ChangePunch(data && data->controller && data->controller->previewMode, currentPunchIndex);
    }
}

// Puts a given level in play without the work of StartLevel: no saved progress is read, no HUD
// text is set and no skip timer starts.
void GameManager::StartCustomLevel(SceneObject* lvl, bool destroyPunch) {
    // Done before CreateLevel, so the new level begins with a null arm and not with that of the
    // destroyed weapon.
    if (destroyPunch && currentPunch) {
        Destroy(currentPunch.get());
        currentPunch.reset();
    }
    DestroyCurrentLevel();
    CreateLevel(lvl);
    // Without this, a level change pending from the previous level would make EndLevel ignore the
    // end of this one.
    nextLevelPending_ = false;
}

void GameManager::RestartScene() { SceneManager::LoadScene(0); }

void GameManager::ShowRateMenu() {
    if (AdController* ac = ads()) ac->PromptRateMenu(false);
}

// Takes the number as text. Text that does not parse, a number below 1 or an empty level list
// leaves the progress unchanged.
void GameManager::SetLevel(std::string level) {
    int n = 0;
    if (!LevelProgress::ParseLevelNumber(level, n)) {
        Log::warningf("SetLevel: \"{}\" is not a level number; nothing changed", level);
        return;
    }
    if (n < 1) {
        Log::warningf("SetLevel: level number {} is below 1; nothing changed", n);
        return;
    }
    int L = levelCount();
    if (L <= 0) {
        Log::errorf("{}: the level list is empty; SetLevel ignored", path());
        return;
    }
    // Level numbers wrap over the list: with 30 levels, number 30 gives index 29 and number 31
    // gives index 0.
    LevelProgress::Save((n - 1) % L, n);
    // Picks up the number just saved. It may offer a weapon preview first if that number is due
    // for one.
    StartNextLevel();
    if (themeSlider) themeSlider->SetUpSlider(false);
}

// --- skip button, tutorial ---------------------------------------------

void GameManager::SkipLevelBtn() {
    // Nothing is skipped here. The reward and its target go into static fields, which have to be
    // set before the ad is shown so that they are in place when it pays out.
    PluginCallbackManager::reward = &PluginCallbackManager::SkipLevelReward;
    PluginCallbackManager::extraScripts = Ref<Object>(this);
    if (AdController* ac = ads()) ac->ShowAd(AdController::AdType::REWARDED);
}

// StartLevel starts this and keeps the handle in skipRoutine_, through which EndLevel and
// StartWorld stop it. The conditions are tested after the wait, so they reflect the state at that
// moment.
Routine GameManager::ActivateSkip() {
    co_await WaitForSeconds{5.0};
    // The tutorial level is not skipped, and the weapon offer's level is
    // the offer itself: its panel covers play.
    if (skipBtn && levelNo > 1 && !_previewLevel) skipBtn->SetActive(true);
}

void GameManager::ActivateTutorial(bool status) {
    if (tutorialObj) tutorialObj->SetActive(status);
}

// --- debug -------------------------------------------------------------

void GameManager::DebugInput(int x) {
    DebugCondition(debugCondition + x);
    // The sum has to land exactly on debugUnlockTotal; going past it opens nothing until the reset
    // puts it back to 0.
    if (debugCondition == debugUnlockTotal) {
        if (DebugMenu) DebugMenu->SetActive(true);
        // Also makes UnlockPunchBtn unlock without an ad, and is passed to the weapon menu as
        // debugUnlocks.
        isDebug = true;
    }
}

// Each input schedules its own reset: with inputs at 0, 2 and 2.9 seconds, the first reset comes
// at 3 seconds and clears all three.
void GameManager::DebugCondition(int value) {
    debugCondition = value;
    // Earlier resets stay scheduled: the first one ends the attempt.
    Invoke(&GameManager::ResetDebugVarible, 3.f);
}

void GameManager::ResetDebugVarible() { debugCondition = 0; }

void GameManager::StartAutoLevelPreview() { debugLvlCoroutine = StartCoroutine(AutoLevelPreview()); }

void GameManager::StopAutoLevelPreview() {
    if (debugLvlCoroutine) StopCoroutine(debugLvlCoroutine);
    debugLvlCoroutine = {};
}

// Clang 14 takes a routine that starts its own next round (seconds later)
// for endless recursion.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
// Ends the level in play, waits, then starts itself again as a new coroutine. The 3 second round
// is longer than the 1.5 second delay given to EndLevel, so the next level is due before the next
// round ends it.
Routine GameManager::AutoLevelPreview() {
    EndLevel(1.5f, false);
    // EndLevel only schedules the change, so currentLevel is still the level that has just ended.
    int enemies = currentLevel ? currentLevel->totalEnemies : 0;
    ShowAlertMessage("Killing " + std::to_string(enemies));
    co_await WaitForSeconds{3.0};
    // The new handle replaces the old one; otherwise StopAutoLevelPreview would try to stop a
    // round that is already over.
    debugLvlCoroutine = StartCoroutine(AutoLevelPreview());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// --- alerts, confetti --------------------------------------------------

void GameManager::ShowAlertMessage(const std::string& message) {
    // Works through the registered manager, whose template and canvas are used; without one the
    // message goes only to the log.
    GameManager* gm = instance.get();
    if (!gm) {
        Log::warningf("alert \"{}\" not shown: no game manager", message);
        return;
    }
    SceneObject* tmpl = gm->alertMessage.get();
    AlertMessage* am = tmpl ? tmpl->GetComponent<AlertMessage>() : nullptr;
    if (!am) {
        Log::errorf("{}: alertMessage is not an AlertMessage template; alert \"{}\" not shown", gm->path(), message);
        return;
    }
    // Written into the template before the copy is made, because the copy's Awake puts messageText
    // on screen.
    am->messageText = upper(message);
    Instantiate(*tmpl, gm->canvas.get());
}

void GameManager::DestroyMe() { Destroy(&gameObject()); }

void GameManager::PlayConfetti(float delay) { Invoke(&GameManager::_PlayConfetti, delay); }

// Plays the burst wherever the confetti object stands. Activating an object that is already active
// restarts nothing, which is why CelebrateWin switches it off first.
void GameManager::_PlayConfetti() {
    if (congratulationSound) congratulationSound->Play();
    if (confetti) confetti->SetActive(true);
}

// Scheduled by EndLevel for a won level. Moves the confetti to the last body downed, then fires
// it; when no such opponent is left, the burst goes off where the object already stands.
void GameManager::CelebrateWin() {
    if (congratulationText) congratulationText->SetActive(true);
    if (confetti) {
        confetti->SetActive(false);  // a play-on-enable burst starts again
        // The laid-out height is recorded once, before the first move below; read later, it would
        // be the height of an earlier burst.
        if (OpponentScript* o = lastDown_.get()) {
            // Not below the height the burst was laid out at, unless the
            // top buttons want it lower.
            if (!confettiHeight_) confettiHeight_ = confetti->transform().position().y;
            Vec3 at = o->bodyCentre();
            auto* burst = confetti->GetComponent<ParticleSystem>();
            Camera* cam = playerCamera ? playerCamera->GetComponent<Camera>() : nullptr;
            // One sum checks all three coordinates, since a NaN or infinite one makes it
            // non-finite. The confetti then stays where it was.
            if (std::isfinite(at.x + at.y + at.z)) {
                // Used as it stands when the particle system or the camera is missing. A body at
                // 0.4 with a laid-out height of 2 gives 2.
                Vec3 spot(at.x, std::max(at.y, *confettiHeight_), at.z);
                // Low enough that the burst stays under the top buttons.
                if (burst && cam) {
                    float ceiling = canvas ? ConfettiPlacement::hudCeiling(canvas->gameObject(), cam->pixelHeight())
                                           : float(cam->pixelHeight());
                    // The burst may sink to the ground, or to a body lying below it: ground 0 and
                    // body -1 give -1. Without a ground the floor equals the starting height, so
                    // it is not lowered at all.
                    float floor = ground ? std::min(at.y, ground->transform().position().y) : spot.y;
                    spot = ConfettiPlacement::spot(*burst, *cam, at, *confettiHeight_, floor, ceiling);
                }
                confetti->transform().setPosition(spot);
            }
        }
    }
    // Comes after the move, so the burst is switched on at its new place.
    _PlayConfetti();
}

// --- weapon in play ----------------------------------------------------

void GameManager::ChangePunch(bool preview, int index) {
    // The old weapon goes before anything is checked, so each failure below leaves no weapon in
    // play.
    if (currentPunch) {
        Destroy(currentPunch.get());
        currentPunch.reset();
    }
    int n = int(punchesVariations.size());
    if (n == 0) {
        Log::errorf("{}: the weapon catalogue is empty; no weapon in play", path());
        return;
    }
    // Either source can be out of range and then falls back to weapon 0: with 5 entries, both 5
    // and -1 give 0. The saved key itself is not corrected.
    if (!preview) {
        index = PreferenceStore::GetInt(SavedKeys::currentWeaponIndex, 0);
        if (index < 0 || index >= n) {
            Log::warningf("saved key \"{}\" = {} is outside the weapon catalogue of {} entries; using weapon 0",
                          SavedKeys::currentWeaponIndex, index, n);
            index = 0;
        }
    } else if (index < 0 || index >= n) {
        Log::warningf("{}: weapon {} is outside the catalogue of {} entries; using weapon 0", path(), index, n);
        index = 0;
    }
    currentPunchIndex = index;
    SceneObject* tmpl = punchesVariations[size_t(index)].get();
    if (!tmpl) {
        Log::errorf("{}: weapon {} has no template", path(), index);
        return;
    }
    SceneObject* w = Instantiate(*tmpl, weaponPosition, tmpl->transform().rotation());
    if (!w) return;
    currentPunch = w;
    // Before the arms' own set-up (Start), so they see these there.
    for (ArmController* arm : w->GetComponentsInChildren<ArmController>(true)) {
        arm->playerCamera = playerCamera ? &playerCamera->gameObject() : nullptr;
        arm->mousePosition = mousePosition;
    }
    if (auto* data = w->GetComponent<WeaponData>()) {
        if (data->controller) data->controller->previewMode = preview;
    } else {
        Log::errorf("{}: weapon \"{}\" has no WeaponData on its root", path(), w->name());
    }
    // The level still holds the arm it was given at Begin or by the previous weapon, so it has to
    // be told about the new one.
    if (currentLevel) currentLevel->SetArm(currentArm());
    Transform& root = w->transform();
    // Takes the first child of the weapon's root, so the order of the children in the template
    // matters.
    lookTarget = root.childCount() > 0 ? root.GetChild(0) : nullptr;
}

// The item's id is itself the saved key, set to 1 by _UnlockPunch. A key not yet saved reads 0,
// which means locked.
bool GameManager::IsItemUnlocked(const std::string& id) const { return PreferenceStore::GetInt(id, 0) == 1; }

// --- sky and floor -----------------------------------------------------

GameManager::SkyboxData GameManager::GetSkybox(ThemeType type) const { return ThemeLook::GetSkybox(skyboxes, type); }
// Also handles the theme menu's themeSelected event, so sky and floor change while that menu is
// still open.
void GameManager::ChangeSkyBox() { ThemeLook::ChangeSkyBox(skyboxes, floorMat); }
float GameManager::GetMatrialValue() const { return ThemeLook::GetMatrialValue(); }
void GameManager::SetMatrialValue(float val) { ThemeLook::SetMatrialValue(val); }

void GameManager::OpenThemeMenu() { OpenThemeMenu(false, ThemeType::Vanila); }

// Replaces a theme menu that is already open, then removes the weapon and hides the main menu.
// CloseThemeMenu reverses this.
void GameManager::OpenThemeMenu(bool unlockSpecific, ThemeType unlockTheme) {
    if (unlockSpecific) {
        Log::infof("{}: theme {} reached", path(), enumName(unlockTheme));
        unlockOverlay_ = ScreenOverlays::of(engine()).open(ScreenOverlays::kThemeUnlock);
    }
    if (_thmemeMenu) Destroy(_thmemeMenu.get());
    _thmemeMenu.reset();
    SceneObject* tmpl = themeMenu.get();
    if (!tmpl) {
        Log::errorf("{}: no theme menu template", path());
        return;
    }
    SceneObject* menu = Instantiate(*tmpl, canvas.get());
    if (!menu) return;
    _thmemeMenu = menu;
    if (auto* m = menu->GetComponent<ThemeSelectionMenu>()) {
        // Subscribed before StartMenu, so an event raised while the menu sets itself up already
        // reaches the manager.
        m->themeSelected.add(this, &GameManager::ChangeSkyBox);
        m->unlockPlayed.add(this, &GameManager::OnThemeUnlockPlayed);
        m->closed.add(this, &GameManager::CloseThemeMenu);
        m->StartMenu(unlockSpecific, unlockTheme);
    } else Log::errorf("{}: theme menu \"{}\" has no ThemeSelectionMenu on its root", path(), menu->name());
    DestroyPunch();
    if (mainMenu) mainMenu->SetActive(false);
}

void GameManager::CloseThemeMenu() {
    unlockOverlay_.release();
    // The weapon is gone while the menu is open, so the level is rebuilt with a null arm.
    // ChangePunch below hands it the new one.
    RebuildLevel();
    ChangePunch(false, 0);
    if (mainMenu) mainMenu->SetActive(true);
    // StartLevel hides the confetti too, but RebuildLevel skips it when there is no level in play.
    if (confetti) confetti->SetActive(false);
}

// --- weapon menu and weapon preview ------------------------------------

ArmController* GameManager::currentArm() const {
    // Gives null when there is no weapon, no WeaponData on its root or no controller in that data;
    // a level can therefore be handed a null arm.
    SceneObject* w = currentPunch.get();
    WeaponData* data = w ? w->GetComponent<WeaponData>() : nullptr;
    return data ? data->controller.get() : nullptr;
}

// Clears the reference at once, so currentArm returns null from here on.
void GameManager::DestroyPunch() {
    if (currentPunch) Destroy(currentPunch.get());
    currentPunch.reset();
}

void GameManager::OpenWeaponsMenu() {
    SceneObject* tmpl = weaponsMenu.get();
    if (!tmpl) {
        Log::errorf("{}: no weapon menu template", path());
        return;
    }
    SceneObject* menu = Instantiate(*tmpl, canvas.get());
    // Before the menu's set-up (Start), which fills its cards from these.
    if (auto* m = menu ? menu->GetComponent<WeaponSelectionMenu>() : nullptr) {
        m->catalogue = punchesVariations;
        m->debugUnlocks = isDebug;
        m->closed.add(this, &GameManager::OnWeaponsMenuClosed);
    }
    DestroyPunch();
    if (mainMenu) mainMenu->SetActive(false);
}

// Brings in whichever weapon is saved by now. Unlike CloseThemeMenu, it keeps the level in play,
// which gets the new arm through SetArm.
void GameManager::OnWeaponsMenuClosed() {
    ChangePunch(false, 0);
    if (mainMenu) mainMenu->SetActive(true);
}

int GameManager::Selectweapon() {
    std::vector<int> locked;
    for (size_t i = 0; i < punchesVariations.size(); ++i) {
        SceneObject* t = punchesVariations[i].get();
        auto* d = t ? t->GetComponent<WeaponData>() : nullptr;
        // Entries without a template or WeaponData are passed over. Catalogue indices are stored,
        // so with entries 2 and 5 locked the result is 2 or 5, not a position in this list.
        if (d && !IsItemUnlocked(d->weaponID)) locked.push_back(int(i));
    }
    if (locked.empty()) return -1;
    return locked[size_t(Random::Range(0, int(locked.size())))];
}

bool GameManager::OfferPreview() {
    // Once per level number, on the levels whose turn it is, while a
    // weapon is still locked.
    int number = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
    // A value of 0 or less turns offers off and also keeps the modulo from dividing by zero. With
    // 5, the numbers 5, 10 and 15 are due.
    if (previewEveryLevels <= 0 || _previewLevel || !previewLevelObj || number % previewEveryLevels != 0 ||
        previewOfferedAt_ == number)
        return false;
    // ClosePreview comes back here through StartNextLevel with the same number; without this
    // record the offer would repeat at once. It is set even when no weapon turns out to be locked.
    previewOfferedAt_ = number;
    int candidate = Selectweapon();
    if (candidate < 0) return false;
    _previewIndex = candidate;
    // Set before StartLevel, which chooses the preview template by this flag.
    _previewLevel = true;
    offerOverlay_ = ScreenOverlays::of(engine()).open(ScreenOverlays::kWeaponOffer);
    Log::infof("{}: weapon preview offered: catalogue entry {}", path(), candidate);
    StartLevel();
    previewRoutine_ = StartCoroutine(StartPreviewPunch());
    return true;
}

// Gives the preview level one second before the offer's panel and weapon appear. The handle is
// kept in previewRoutine_ so that StartWorld can stop it during that second.
Routine GameManager::StartPreviewPunch() {
    co_await WaitForSeconds{1.0};
    if (previewMenu) previewMenu->SetActive(true);
    if (mainMenu) mainMenu->SetActive(false);
    // In preview the index passed counts, and the saved choice stays as it is until _UnlockPunch.
    ChangePunch(true, _previewIndex);
}

void GameManager::UnlockPunchBtn() {
    PluginCallbackManager::reward = &PluginCallbackManager::UnlockWeaponPopup;
    PluginCallbackManager::extraScripts = Ref<Object>(this);
    // In debug mode the unlock happens at once; otherwise it is left to the reward set above, and
    // without an AdController nothing follows.
    if (isDebug) _UnlockPunch();
    else if (AdController* ac = ads()) ac->ShowAd(AdController::AdType::REWARDED);
}

void GameManager::_UnlockPunch() {
    // Saved before ClosePreview, whose ChangePunch reads this key and so puts the unlocked weapon
    // into play.
    PreferenceStore::SetInt(SavedKeys::currentWeaponIndex, _previewIndex);
    SceneObject* w = currentPunch.get();
    auto* d = w ? w->GetComponent<WeaponData>() : nullptr;
    if (d) {
        PreferenceStore::SetInt(d->weaponID, 1);
        GameEvents::Send("Weapon", {AnalyticsParameter("Unlocked_Popup", d->weaponID)});
    } else {
        Log::errorf("{}: no weapon in play to unlock", path());
    }
    ClosePreview();
}

void GameManager::ClosePreview() {
    if (previewMenu) previewMenu->SetActive(false);
    if (mainMenu) mainMenu->SetActive(true);
    // Cleared before StartNextLevel; while it is set, StartLevel would build the preview level
    // again.
    _previewLevel = false;
    offerOverlay_.release();
    // The weapon comes before the level, so the level built next receives its arm at Begin.
    ChangePunch(false, 0);
    StartNextLevel();
}

// --- world mode ----------------------------------------------------------

void GameManager::StartWorld() {
    // Checked before any state changes, so a missing template leaves the normal game as it was.
    if (!worldLevel) {
        Log::errorf("{}: no worldLevel template; world mode not opened", path());
        return;
    }
    world_.Enter();
    if (restartBtn) restartBtn->SetActive(false);
    // The skip button would end a level of the normal game's progress.
    if (skipRoutine_) StopCoroutine(skipRoutine_);
    skipRoutine_ = {};
    if (skipBtn) skipBtn->SetActive(false);
    // A weapon preview in its first second would open its menu over the
    // browser, and declining it would start a normal level in world mode.
    if (previewRoutine_) StopCoroutine(previewRoutine_);
    previewRoutine_ = {};
    if (previewMenu) previewMenu->SetActive(false);
    _previewLevel = false;
    offerOverlay_.release();
    // Passing true removes the weapon as well, so the world level begins without an arm.
    StartCustomLevel(worldLevel.get(), true);
    if (worldBtn) worldBtn->SetActive(false);
    // The normal game's HUD: its level number, theme progress and menus
    // mean nothing in the browser or a building (the menus would put a
    // weapon or a normal level into world mode).
    if (mainMenu) mainMenu->SetActive(false);
    if (currentLevelNo) currentLevelNo->gameObject().SetActive(false);
    if (congratulationText) congratulationText->SetActive(false);
    // Without an argument this drops all pending calls of the manager, so a celebration or delayed
    // confetti cannot go off in world mode either.
    CancelInvoke();  // a pending StartNextLevel included
}

void GameManager::CloseWorld() {
    world_.Leave(gameObject(), defaultSkyBoxValue);
    // The weapon comes first, so the normal level built below gets its arm at Begin.
    ChangePunch(false, 0);
    if (restartBtn) restartBtn->SetActive(true);
    // Only provisional: StartLevel below decides again from the level number whether the button
    // shows.
    if (worldBtn) worldBtn->SetActive(true);
    if (mainMenu) mainMenu->SetActive(true);
    if (currentLevelNo) currentLevelNo->gameObject().SetActive(true);
    ResetPlayerCamera();
    // currentLevel can still be a world mode level here. RebuildLevel destroys it and builds the
    // saved normal level, but does nothing when there is none, hence the direct StartLevel.
    if (currentLevel) RebuildLevel();
    else StartLevel();
}

void GameManager::EndBuildingLevel() {
    if (currentLevel && currentLevel->leavable()) currentLevel->Leave();
}

// Relies on the camera home that Start recorded in world_.
void GameManager::ResetPlayerCamera() { world_.ResetPlayerCamera(engine(), playerCamera.get()); }
