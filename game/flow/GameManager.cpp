#include "game/flow/GameManager.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <exception>

#include "ads/AdController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/IntRange.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Text.h"
#include "game/combat/ArmController.h"
#include "game/flow/AlertMessage.h"
#include "game/flow/GameEvents.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SavedKeys.h"
#include "game/unlockables/MenuThemeSlider.h"
#include "game/unlockables/PluginCallbackManager.h"
#include "game/unlockables/ThemeSelectionMenu.h"
#include "game/unlockables/WeaponData.h"
#include "sdk/analytics/AnalyticsService.h"
#include "shell/RemoteSettings.h"

namespace {

int positiveModulo(int v, int n) {
    int m = v % n;
    return m < 0 ? m + n : m;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Parses a 16-bit signed decimal integer with optional surrounding white
// space and sign ("  +12 ", "-3").
bool parseInt16(const std::string& text, int& out) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b < e && text[b] == '+') ++b;  // from_chars takes '-' but not '+'
    if (b >= e) return false;
    int16_t v = 0;
    auto [p, ec] = std::from_chars(text.data() + b, text.data() + e, v);
    if (ec != std::errc() || p != text.data() + e) return false;
    out = v;
    return true;
}

AdController* ads() { return AdController::instance.get(); }

}  // namespace

void GameManager::SkyboxData::reflect(Reflector<SkyboxData>& r) {
    r.field("themeType", &SkyboxData::themeType)
        .field("skyBoxMaterial", &SkyboxData::skyBoxMaterial)
        .field("floorColor", &SkyboxData::floorColor);
}

void GameManager::reflect(Reflector<GameManager>& r) {
    r.field("levels", &GameManager::levels)
        .field("currentLevel", &GameManager::currentLevel)
        .field("_previewLevel", &GameManager::_previewLevel)
        .field("previewLevelObj", &GameManager::previewLevelObj)
        .field("previewMenu", &GameManager::previewMenu)
        .field("_previewIndex", &GameManager::_previewIndex)
        .field("ground", &GameManager::ground)
        .field("lookTarget", &GameManager::lookTarget)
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
        .method("ChangeSkyBox", &GameManager::ChangeSkyBox)
        .method("SetMatrialValue", &GameManager::SetMatrialValue)
        .method("StartWorld", &GameManager::StartWorld)
        .method("CloseWorld", &GameManager::CloseWorld)
        .method("OpenThemeMenu", static_cast<void (GameManager::*)()>(&GameManager::OpenThemeMenu))
        .method("CloseThemeMenu", &GameManager::CloseThemeMenu)
        .method("OpenWeaponsMenu", &GameManager::OpenWeaponsMenu)
        .method("UnlockPunchBtn", &GameManager::UnlockPunchBtn)
        .method("_UnlockPunch", &GameManager::_UnlockPunch)
        .method("ClosePreview", &GameManager::ClosePreview);
}
KB_COMPONENT(GameManager);

// --- lifecycle ---------------------------------------------------------

void GameManager::Awake() {
    // A manager left from a scene that was replaced reads as null here.
    firstManager_ = !instance || instance.get() == this;
    instance = this;
    AdController::events(Engine::current()).interstitialLeadMethod.add(this, &GameManager::ShowCongratulationForAd);
}

void GameManager::OnDestroy() { AdController::events(Engine::current()).interstitialLeadMethod.remove(this, &GameManager::ShowCongratulationForAd); }

void GameManager::ShowCongratulationForAd() {
    if (instance.get() == this && congratulationText) congratulationText->SetActive(true);
}

void GameManager::Start() {
    if (Transform* cam = playerCamera.get()) {
        // Where world mode puts the view back.
        cameraHomePosition_ = cam->position();
        cameraHomeRotation_ = cam->rotation();
        if (auto* c = cam->GetComponent<Camera>()) cameraHomeFov_ = c->fieldOfView;
    }
    if (firstManager_) {
        Haptics::Init();
        StartLevel();
        if (skipBtn) skipBtn->SetActive(false);
        ChangePunch(false, 0);
        if (ground) {
            if (auto* mr = ground->GetComponent<MeshRenderer>()) floorMat = &mr->material();
        }
        if (previewMenu) previewMenu->SetActive(false);
        if (DebugMenu) DebugMenu->SetActive(false);
        ChangeSkyBox();
        if (RemoteBanner())
            if (AdController* ac = ads()) ac->ShowBannerAd(AdController::BannerAdTypes::BANNER);
    }
    SetMatrialValue(defaultSkyBoxValue);
    if (themeSlider) themeSlider->SetUpSlider(false);
}

// --- remote entries ----------------------------------------------------

namespace {
RemoteSettings& remote() { return RemoteSettings::of(Engine::current()); }
}  // namespace

bool GameManager::RemoteInterstitialAtLevelEnd() { return remote().Show_Interstitial_Ad(); }
bool GameManager::RemoteBanner() { return remote().Show_Banner_Ad(); }
int GameManager::RemoteLevelThreshold() { return remote().Level_Threshold(); }
int GameManager::RemoteWorldButtonLevel() { return remote().World_Button_Level(); }

// --- levels ------------------------------------------------------------

int GameManager::savedListIndex() {
    int saved = PreferenceStore::GetInt(SavedKeys::levelNo, SavedKeys::levelNoDefault);
    int n = levelCount();
    if (n <= 0) return 0;
    if (saved >= 0 && saved < n) return saved;
    int wrapped = positiveModulo(saved, n);
    Log::warningf("saved key \"{}\" = {} is outside the level list of {} entries; playing entry {}",
                  SavedKeys::levelNo, saved, n, wrapped);
    return wrapped;
}

void GameManager::CreateLevel(SceneObject* tmpl) {
    currentLevel.reset();
    if (!tmpl) {
        Log::errorf("{}: no level template to create", path());
        return;
    }
    SceneObject* lvl = Instantiate(*tmpl);
    if (!lvl) return;
    currentLevel = lvl->GetComponent<LevelManager>();
    if (!currentLevel) Log::errorf("{}: level \"{}\" has no LevelManager on its root", path(), lvl->name());
}

void GameManager::DestroyCurrentLevel() {
    if (currentLevel) Destroy(&currentLevel->gameObject());
}

void GameManager::StartLevel() {
    if (skipBtn) skipBtn->SetActive(false);
    levelNo = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
    const RemoteSettings& rv = remote();
    if (streak % 10 == 0 && rv.Show_Banner_Ad())
        if (AdController* ac = ads()) ac->ShowBannerAd(AdController::BannerAdTypes::BANNER);
    if (congratulationText) congratulationText->SetActive(false);
    if (confetti) confetti->SetActive(false);  // a won level's confetti ends with it
    if (currentLevelNo) currentLevelNo->setText("Level: " + std::to_string(levelNo));
    if (tutorialObj) tutorialObj->SetActive(levelNo == 1);
    if (worldBtn) worldBtn->SetActive(levelNo >= rv.World_Button_Level());

    SceneObject* tmpl = nullptr;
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
    if (skipRoutine_) StopCoroutine(skipRoutine_);
    skipRoutine_ = StartCoroutine(ActivateSkip());
}

void GameManager::EndLevel(float delay, bool resetStreak) {
    if (nextLevelPending_) {
        // A second cause (a prop, a paid skip) finishing the same level.
        Log::warningf("{}: EndLevel ignored: level {} has already ended", path(), levelNo);
        return;
    }
    nextLevelPending_ = true;
    if (!_previewLevel) IncreaseLevel();
    if (resetStreak) {
        streak = 1;
        if (AdController* ac = ads()) ac->ResetInterstitialTime();
    }
    if (skipBtn) skipBtn->SetActive(false);
    if (skipRoutine_) {
        StopCoroutine(skipRoutine_);
        skipRoutine_ = {};
    }
    // A won level is celebrated during its wait; a skip moves on at once.
    if (delay > 0 && !_previewLevel) {
        if (congratulationText) congratulationText->SetActive(true);
        if (confetti) confetti->SetActive(false);  // a play-on-enable burst starts again
        _PlayConfetti();
    }
    Invoke(&GameManager::StartNextLevel, delay);
}

void GameManager::IncreaseLevel() {
    int L = levelCount();
    if (L <= 0) {
        Log::errorf("{}: the level list is empty; progress not advanced", path());
        return;
    }
    int a = savedListIndex();
    int b = SaturatingAdd(levelNo, 1);  // a saved number at INT_MAX stays there
    levelNo = b;
    // Past the end of the list every level is a random entry (it may repeat).
    int c = b > L ? Random::Range(0, L) : (a + 1) % L;

    const RemoteSettings& rv = remote();
    if (b > rv.Level_Threshold()) {
        PreferenceStore::SetInt(SavedKeys::AppOpencheck_, 1);
        if (rv.Show_Interstitial_Ad())
            if (AdController* ac = ads()) ac->ShowAd(AdController::AdType::INTERSTITIAL);
        streak = streak + 1;
    } else {
        streak = 4;
    }
    GameEvents::Send("Levels", {AnalyticsParameter("LevelStarted", std::to_string(b))});
    PreferenceStore::SetInt(SavedKeys::levelNo, c);
    PreferenceStore::SetInt(SavedKeys::levleNo_UI, b);
    if (themeSlider) themeSlider->AddLevel(1.f);
    if (streak % 14 == 0 || b == 4) ShowRateMenu();
}

void GameManager::StartNextLevel() {
    DestroyCurrentLevel();
    if (!OfferPreview()) StartLevel();
}

void GameManager::RestartLevel() {
    if (!currentLevel) return;
    DestroyCurrentLevel();
    StartLevel();
}

void GameManager::StartCustomLevel(SceneObject* lvl, bool destroyPunch) {
    if (destroyPunch && currentPunch) {
        Destroy(currentPunch.get());
        currentPunch.reset();
    }
    DestroyCurrentLevel();
    CreateLevel(lvl);
    nextLevelPending_ = false;
}

void GameManager::RestartScene() { SceneManager::LoadScene(0); }

void GameManager::ShowRateMenu() {
    if (AdController* ac = ads()) ac->PromptRateMenu(false);
}

void GameManager::SetLevel(std::string level) {
    int n = 0;
    if (!parseInt16(level, n)) {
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
    PreferenceStore::SetInt(SavedKeys::levelNo, (n - 1) % L);
    PreferenceStore::SetInt(SavedKeys::levleNo_UI, n);
    StartNextLevel();
    if (themeSlider) themeSlider->SetUpSlider(false);
}

// --- skip button, tutorial ---------------------------------------------

void GameManager::SkipLevelBtn() {
    PluginCallbackManager::reward = &PluginCallbackManager::SkipLevelReward;
    PluginCallbackManager::extraScripts = Ref<Object>(this);
    if (AdController* ac = ads()) ac->ShowAd(AdController::AdType::REWARDED);
}

Routine GameManager::ActivateSkip() {
    co_await WaitForSeconds{5.0};
    if (skipBtn) skipBtn->SetActive(true);
}

void GameManager::ActivateTutorial(bool status) {
    if (tutorialObj) tutorialObj->SetActive(status);
}

// --- debug -------------------------------------------------------------

void GameManager::DebugInput(int x) {
    DebugCondition(debugCondition + x);
    if (debugCondition == debugUnlockTotal) {
        if (DebugMenu) DebugMenu->SetActive(true);
        isDebug = true;
    }
}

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
Routine GameManager::AutoLevelPreview() {
    EndLevel(1.5f, false);
    int enemies = currentLevel ? currentLevel->totalEnemies : 0;
    ShowAlertMessage("Killing " + std::to_string(enemies));
    co_await WaitForSeconds{3.0};
    debugLvlCoroutine = StartCoroutine(AutoLevelPreview());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// --- alerts, confetti --------------------------------------------------

void GameManager::ShowAlertMessage(const std::string& message) {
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
    am->messageText = upper(message);
    Instantiate(*tmpl, gm->canvas.get());
}

void GameManager::DestroyMe() { Destroy(&gameObject()); }

void GameManager::PlayConfetti(float delay) { Invoke(&GameManager::_PlayConfetti, delay); }

void GameManager::_PlayConfetti() {
    if (congratulationSound) congratulationSound->Play();
    if (confetti) confetti->SetActive(true);
}

// --- weapon in play ----------------------------------------------------

void GameManager::ChangePunch(bool preview, int index) {
    if (currentPunch) {
        Destroy(currentPunch.get());
        currentPunch.reset();
    }
    int n = int(punchesVariations.size());
    if (n == 0) {
        Log::errorf("{}: the weapon catalogue is empty; no weapon in play", path());
        return;
    }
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
    // Before the arm's own set-up (Start), so it sees the mode there.
    if (auto* data = w->GetComponent<WeaponData>()) {
        if (data->controller) data->controller->previewMode = preview;
    } else {
        Log::errorf("{}: weapon \"{}\" has no WeaponData on its root", path(), w->name());
    }
    Transform& root = w->transform();
    lookTarget = root.childCount() > 0 ? root.GetChild(0) : nullptr;
}

bool GameManager::IsItemUnlocked(const std::string& id) const { return PreferenceStore::GetInt(id, 0) == 1; }

// --- sky and floor -----------------------------------------------------

GameManager::SkyboxData GameManager::GetSkybox(ThemeType type) const {
    for (const auto& s : skyboxes)
        if (s.themeType == type) return s;
    return skyboxes.empty() ? SkyboxData{} : skyboxes.front();
}

void GameManager::ChangeSkyBox() {
    auto theme = static_cast<ThemeType>(PreferenceStore::GetInt(SavedKeys::Theme, 0));
    GetSkybox(theme).ChangeSkyBox(floorMat);
}

void GameManager::SkyboxData::ChangeSkyBox(Material* floorMaterial) const {
    if (skyBoxMaterial) RenderSettings::setSkybox(skyBoxMaterial);
    SetFloorColor(floorMaterial, "_Color");
}

void GameManager::SkyboxData::SetFloorColor(Material* material, const std::string& property) const {
    if (!material || !material->HasProperty(property)) {
        Log::info("NO Such Varible Found!");
        return;
    }
    material->SetColor(property, floorColor);
}

float GameManager::GetMatrialValue() const {
    Material* sky = RenderSettings::skybox();
    if (!sky || !sky->HasProperty("_ContrastValue")) return 0;
    return sky->GetFloat("_ContrastValue");
}

void GameManager::SetMatrialValue(float val) {
    Material* sky = RenderSettings::skybox();
    if (!sky || !sky->HasProperty("_ContrastValue")) {
        Log::info("NO Such Varible Found!");
        return;
    }
    sky->SetFloat("_ContrastValue", val);
}

void GameManager::OpenThemeMenu() { OpenThemeMenu(false, ThemeType::Vanila); }

void GameManager::OpenThemeMenu(bool unlockSpecific, ThemeType unlockTheme) {
    if (unlockSpecific) Log::infof("{}: theme {} reached", path(), enumName(unlockTheme));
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
    if (auto* m = menu->GetComponent<ThemeSelectionMenu>()) m->StartMenu(unlockSpecific, unlockTheme);
    else Log::errorf("{}: theme menu \"{}\" has no ThemeSelectionMenu on its root", path(), menu->name());
    DestroyPunch();
    if (mainMenu) mainMenu->SetActive(false);
}

void GameManager::CloseThemeMenu() {
    RestartLevel();
    ChangePunch(false, 0);
    if (mainMenu) mainMenu->SetActive(true);
    if (confetti) confetti->SetActive(false);
}

// --- weapon menu and weapon preview ------------------------------------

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
    Instantiate(*tmpl, canvas.get());
    DestroyPunch();
    if (mainMenu) mainMenu->SetActive(false);
}

int GameManager::Selectweapon() {
    std::vector<int> locked;
    for (size_t i = 0; i < punchesVariations.size(); ++i) {
        SceneObject* t = punchesVariations[i].get();
        auto* d = t ? t->GetComponent<WeaponData>() : nullptr;
        if (d && !IsItemUnlocked(d->weaponID)) locked.push_back(int(i));
    }
    if (locked.empty()) return -1;
    return locked[size_t(Random::Range(0, int(locked.size())))];
}

bool GameManager::OfferPreview() {
    // Once per level number, on the levels whose turn it is, while a
    // weapon is still locked.
    int number = PreferenceStore::GetInt(SavedKeys::levleNo_UI, SavedKeys::levleNo_UIDefault);
    if (previewEveryLevels <= 0 || _previewLevel || !previewLevelObj || number % previewEveryLevels != 0 ||
        previewOfferedAt_ == number)
        return false;
    previewOfferedAt_ = number;
    int candidate = Selectweapon();
    if (candidate < 0) return false;
    _previewIndex = candidate;
    _previewLevel = true;
    Log::infof("{}: weapon preview offered: catalogue entry {}", path(), candidate);
    StartLevel();
    previewRoutine_ = StartCoroutine(StartPreviewPunch());
    return true;
}

Routine GameManager::StartPreviewPunch() {
    co_await WaitForSeconds{1.0};
    if (previewMenu) previewMenu->SetActive(true);
    if (mainMenu) mainMenu->SetActive(false);
    ChangePunch(true, _previewIndex);
}

void GameManager::UnlockPunchBtn() {
    PluginCallbackManager::reward = &PluginCallbackManager::UnlockWeaponPopup;
    PluginCallbackManager::extraScripts = Ref<Object>(this);
    if (isDebug) _UnlockPunch();
    else if (AdController* ac = ads()) ac->ShowAd(AdController::AdType::REWARDED);
}

void GameManager::_UnlockPunch() {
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
    _previewLevel = false;
    ChangePunch(false, 0);
    StartNextLevel();
}

// --- world mode ----------------------------------------------------------

void GameManager::StartWorld() {
    if (!worldLevel) {
        Log::errorf("{}: no worldLevel template; world mode not opened", path());
        return;
    }
    if (!worldMode_) fogBeforeWorld_ = RenderSettings::fog();
    worldMode_ = true;
    RenderSettings::setFog(true);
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
    skyTween_.cancel();  // a return's sky tween would fight the browser's
    StartCustomLevel(worldLevel.get(), true);
    if (worldBtn) worldBtn->SetActive(false);
    // The normal game's HUD: its level number, theme progress and menus
    // mean nothing in the browser or a building (the menus would put a
    // weapon or a normal level into world mode).
    if (mainMenu) mainMenu->SetActive(false);
    if (currentLevelNo) currentLevelNo->gameObject().SetActive(false);
    if (congratulationText) congratulationText->SetActive(false);
    CancelInvoke();  // a pending StartNextLevel included
}

void GameManager::CloseWorld() {
    // Back to the scene's own fog (the browser needs it on; the normal game
    // keeps what its scene set).
    RenderSettings::setFog(fogBeforeWorld_);
    worldMode_ = false;
    ChangePunch(false, 0);
    if (restartBtn) restartBtn->SetActive(true);
    if (worldBtn) worldBtn->SetActive(true);
    if (mainMenu) mainMenu->SetActive(true);
    if (currentLevelNo) currentLevelNo->gameObject().SetActive(true);
    skyTween_.cancel();
    Ref<GameManager> self(this);
    skyTween_ = Tween::Value(&gameObject(), GetMatrialValue(), defaultSkyBoxValue, 2.f, [self](float v) {
        if (GameManager* g = self.get()) g->SetMatrialValue(v);
    });
    ResetPlayerCamera();
    if (currentLevel) RestartLevel();
    else StartLevel();
}

void GameManager::ResetPlayerCamera() {
    // World levels leave at the end of the frame, after the camera brain has
    // run: their cameras let go now, or they would pull the view back.
    for (VirtualCamera* v : VirtualCamera::all()) v->setEnabled(false);
    Transform* t = playerCamera.get();
    if (!t) return;
    t->setPositionAndRotation(cameraHomePosition_, cameraHomeRotation_);
    if (auto* cam = t->GetComponent<Camera>()) cam->fieldOfView = cameraHomeFov_;
}
