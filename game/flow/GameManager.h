#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Prelude.h"
#include "game/flow/GameState.h"
#include "game/unlockables/PluginCallbackManager.h"
#include "game/unlockables/ThemeLook.h"
#include "game/unlockables/ThemeType.h"
#include "game/world/WorldMode.h"
#include "shell/ScreenOverlays.h"

namespace engine {
class AudioSource;
class Material;
class Text;
}  // namespace engine

class ArmController;
class LevelManager;
class OpponentScript;
class MenuThemeSlider;
class AlertMessage;

// Runs the game scene: the level in play, the progression and its saved
// keys, the ad requests at fixed points of it, the weapon in play, the sky
// and floor of the theme, and the debug aids. Reached through `instance`.
class GameManager : public Component, public PluginCallbackManager::GameRewards {
public:
    // Skybox and floor colour of one theme (ThemeLook does the work).
    using SkyboxData = ThemeLook::SkyboxData;

    static void reflect(Reflector<GameManager>& r);

    // --- registration and the engine's game state ------------------------
    // Both live in the engine's GameState: a scene load keeps them.
    static inline EngineValue<Ref<GameManager>, &GameState::instance> instance;
    // Paces banners, interstitials and rating prompts; 1 when the engine
    // starts, survives scene reloads.
    static inline EngineValue<int, &GameState::streak> streak;
    // Hidden debug controls must add up to exactly this within 3 seconds.
    static constexpr int debugUnlockTotal = 25;
    // Where the weapon in play stands.
    static constexpr Vec3 weaponPosition{0.f, 1.21f, -10.f};

    // --- editor fields, in declaration order ---------------------------
    std::vector<TemplateRef> levels;  // must not be empty
    Ref<LevelManager> currentLevel;
    bool _previewLevel = false;
    TemplateRef previewLevelObj;
    Ref<SceneObject> previewMenu;
    int _previewIndex = 0;
    Ref<SceneObject> ground;           // floor shared by all levels, tagged "Ground"
    // Opponents look here: the weapon's first child (the engine's, so every
    // opponent reads it without the manager).
    static inline EngineValue<Ref<Transform>, &GameState::lookTarget> lookTarget;
    Ref<Text> currentLevelNo;          // "Level: N"
    int levelNo = 1;                   // level number in play (from levleNo_UI)
    Ref<SceneObject> tutorialObj;
    Ref<SceneObject> congratulationText;
    Ref<SceneObject> skipBtn;
    Ref<SceneObject> restartBtn;
    TemplateRef alertMessage;          // AlertMessage template
    Ref<Transform> canvas;             // alerts are created under it
    int currentPunchIndex = 0;
    Ref<SceneObject> currentPunch;     // the weapon in play
    std::vector<TemplateRef> punchesVariations;  // the weapon catalogue (WeaponData roots)
    Ref<Transform> playerCamera;       // carries the Camera (and CameraShake)
    Ref<SceneObject> mainMenu;
    TemplateRef weaponsMenu;
    TemplateRef themeMenu;
    Ref<SceneObject> _thmemeMenu;
    Ref<Transform> mousePosition;      // screen-space aim marker of the demonstration cycle
    int debugCondition = 0;
    Ref<SceneObject> DebugMenu;
    TemplateRef worldLevel;
    Ref<SceneObject> worldBtn;
    Ref<SceneObject> buildingBackBtn;  // shows only while a building's level plays
    float defaultSkyBoxValue = 1.11f;  // sky contrast of the normal game
    Ref<MenuThemeSlider> themeSlider;
    Coroutine debugLvlCoroutine;
    Ref<SceneObject> confetti;
    Ref<AudioSource> congratulationSound;
    bool isDebug = false;
    std::vector<SkyboxData> skyboxes;
    Material* floorMat = nullptr;      // the ground renderer's own material, taken at set-up

    // --- lifecycle -----------------------------------------------------
    void Awake() override;  // registers `instance`
    void Start() override;  // first level, weapon, sky, banner
    void OnDestroy() override;
    // An interstitial's lead: the congratulation text shows until the ad.
    void ShowCongratulationForAd();

    // --- levels --------------------------------------------------------
    void StartLevel();
    void EndLevel(float delay, bool resetStreak) override;
    void IncreaseLevel();
    void StartNextLevel();
    void RestartLevel();
    // The level in play built again from its template, saved progress
    // untouched (no restart is counted).
    void RebuildLevel();
    void StartCustomLevel(SceneObject* lvl, bool destroyPunch);
    void RestartScene();
    void ShowRateMenu();
    void SetLevel(std::string level);
    // True while a finished level waits for its StartNextLevel.
    bool nextLevelPending() const override { return nextLevelPending_; }

    // --- skip button, tutorial ----------------------------------------
    void SkipLevelBtn();
    Routine ActivateSkip();
    void ActivateTutorial(bool status);

    // --- debug ---------------------------------------------------------
    void DebugInput(int x);
    int DebugCondition() const { return debugCondition; }
    void DebugCondition(int value);
    void ResetDebugVarible();
    void StartAutoLevelPreview();
    void StopAutoLevelPreview();
    Routine AutoLevelPreview();

    // --- alerts, confetti ----------------------------------------------
    static void ShowAlertMessage(const std::string& message);
    void DestroyMe();
    void PlayConfetti(float delay);
    void _PlayConfetti();
    // A won level's "AWESOME!" and confetti, a moment after the last hit so
    // the body is already flying; the burst is where that body is.
    void CelebrateWin();
    static constexpr float kCelebrationDelay = 0.3f;

    // --- weapon in play ------------------------------------------------
    void ChangePunch(bool preview, int index);
    bool IsItemUnlocked(const std::string& id) const;

    // --- sky and floor -------------------------------------------------
    SkyboxData GetSkybox(ThemeType type) const;
    void ChangeSkyBox();
    float GetMatrialValue() const;
    void SetMatrialValue(float val);

    // --- weapon menu, weapon preview, theme menu -----------------------
    void OpenWeaponsMenu();
    // A catalogue index whose weapon key does not read 1, drawn at random;
    // -1 when every weapon is unlocked.
    int Selectweapon();
    Routine StartPreviewPunch();
    void UnlockPunchBtn();
    void _UnlockPunch() override;
    void ClosePreview();
    void OpenThemeMenu();
    void OpenThemeMenu(bool unlockSpecific, ThemeType unlockTheme);
    void CloseThemeMenu();
    // Level number at which the weapon preview is offered (every Nth; 0: never).
    int previewEveryLevels = 0;

    // --- world mode ----------------------------------------------------
    // Opens the building browser (worldLevel) in place of the level in play;
    // the progress is left as it is.
    void StartWorld();
    // Back to the normal game at the saved progress.
    void CloseWorld();
    bool worldMode() const { return world_.active(); }
    // The building BACK control: the building level in play leaves for the
    // browser through its own `_EndLevel`, no building counted.
    void EndBuildingLevel();
    // Puts the player camera back at its pose of the scene's start (the
    // world's virtual cameras move it) and switches those cameras off.
    void ResetPlayerCamera();

    // The remote entries this manager reads, by name (RemoteSettings).
    bool RemoteInterstitialAtLevelEnd();
    bool RemoteBanner();
    int RemoteLevelThreshold();
    int RemoteWorldButtonLevel();

private:
    int levelCount() const { return int(levels.size()); }
    // Saved list index, wrapped into the list (warns when it was outside).
    int savedListIndex();
    void DestroyCurrentLevel();
    void CreateLevel(SceneObject* tmpl);

    void DestroyPunch();
    // The striking arm of the weapon in play (null for none or a visual one).
    ArmController* currentArm() const;
    // What the pieces below hear from (GameState's events, the menus').
    void OnLevelCleared(LevelManager& level);
    void OnOpponentDown(OpponentScript& o);
    void OnThemeReached(ThemeType type);
    void OnAlertWanted(const std::string& message);
    void OnThemeUnlockPlayed();
    void OnTemplateReloaded(const std::string& name);
    void OnWeaponsMenuClosed();
    // Starts the weapon preview at this level start when its turn has come.
    bool OfferPreview();
    int previewOfferedAt_ = 0;  // level number of the last offer

    Ref<OpponentScript> lastDown_;         // the latest opponent counted down
    std::optional<float> confettiHeight_;  // the burst's laid-out height, read at the first win
    bool nextLevelPending_ = false;
    bool rateAfterWin_ = false;  // the rating prompt waits until the won level has played out
    // Overlays no full-screen ad may open over: the weapon offer (the preview
    // level and its menu) and a theme unlock.
    ScreenOverlays::Open offerOverlay_, unlockOverlay_;
    bool firstManager_ = false;  // no live manager was registered at Awake
    Coroutine skipRoutine_;
    Coroutine previewRoutine_;  // a weapon preview's menu on its way
    // The fog, sky and camera pose world mode changes and puts back.
    WorldMode world_;
};
