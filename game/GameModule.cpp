/*
 * Makes the game's component classes, a check and the command-line options known before an engine
 * runs. The type list and the reach check are registered without an app, while the autoplay
 * options and the engine-ready hooks are attached to the app passed in. So each App object needs
 * its own call, made before its command line is parsed, or the parser does not know the autoplay
 * options. The hooks wait until that app has an engine.
 */
#include "game/GameModule.h"

#include "engine/app/App.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/combat/ArmController.h"
#include "game/combat/BulletManager.h"
#include "game/combat/CameraShake.h"
#include "game/combat/EatTrigger.h"
#include "game/combat/KillScript.h"
#include "game/combat/PunchCollider.h"
#include "game/combat/PunchFollowBeam.h"
#include "game/combat/PunchFollowScript.h"
#include "game/combat/TimeToLive.h"
#include "game/combat/Weapons.h"
#include "game/flow/AlertMessage.h"
#include "game/flow/ButtonClickSound.h"
#include "game/flow/DestroyScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSound.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelManager_Preview.h"
#include "game/flow/OpponentReachCheck.h"
#include "game/flow/PausePanel.h"
#include "game/flow/ViewportMarker.h"
#include "game/opponents/BystanderReaction.h"
#include "game/opponents/ExpressionsManager.h"
#include "game/opponents/MaterialRandomizer.h"
#include "game/opponents/OpponentScript.h"
#include "game/opponents/RandomMaterialScript.h"
#include "game/props/ActivateRigidbody.h"
#include "game/props/AltEnemy.h"
#include "game/props/Bomb.h"
#include "game/props/CircularMovement.h"
#include "game/props/Clock.h"
#include "game/props/DemoAnimationSelector.h"
#include "game/props/DragonExample.h"
#include "game/props/ExplosionBlast.h"
#include "game/props/FollowScale.h"
#include "game/props/Gate.h"
#include "game/props/HitEvent.h"
#include "game/props/TestingRBDRAG.h"
#include "game/props/TrapScript.h"
#include "game/props/WhackAMole.h"
#include "game/props/biplane.h"
#include "game/props/burn.h"
#include "game/props/elevator.h"
#include "game/props/gatescript.h"
#include "game/props/gojira.h"
#include "game/props/rotate.h"
#include "game/unlockables/CardRowSwipe.h"
#include "game/unlockables/MenuThemeSlider.h"
#include "game/unlockables/PluginCallbackManager.h"
#include "game/unlockables/ThemeCardData.h"
#include "game/unlockables/ThemeData.h"
#include "game/unlockables/ThemeSelectionMenu.h"
#include "game/unlockables/WeaponCardTemplate.h"
#include "game/unlockables/WeaponData.h"
#include "game/unlockables/WeaponSelectionMenu.h"
#include "game/world/LevelManager_LvlCutscene.h"
#include "game/world/LevelManager_WorldMode.h"
#include "game/world/WorldCameraControl.h"

void GameModule::registerAll(engine::App& app) {
    // A new component class needs its header above and its name in this list. The level manager
    // variants are separate classes, so each has its own entry. The leading :: on Clock picks the
    // class in the global namespace.
    engine::TypeRegistry::add<
        AlertMessage, ButtonClickSound, DestroyScript, GameManager, LevelManager, LevelManager_Preview, PausePanel,
        ViewportMarker, ArmController, BulletManager, CameraShake, EatTrigger, KillScript, PunchCollider, PunchFollowBeam,
        PunchFollowScript, TimeToLive, Weapons, CardRowSwipe, MenuThemeSlider, PluginCallbackManager, ThemeCardData, ThemeData,
        ThemeSelectionMenu, WeaponCardTemplate, WeaponData, WeaponSelectionMenu, BystanderReaction, ExpressionsManager,
        MaterialRandomizer, OpponentScript, RandomMaterialScript, LevelManager_LvlCutscene, LevelManager_WorldMode,
        WorldCameraControl, AutoplayBot, ActivateRigidbody, AltEnemy, Bomb, CircularMovement, ::Clock, DemoAnimationSelector,
        DragonExample, ExplosionBlast, FollowScale, Gate, HitEvent, TestingRBDRAG, TrapScript, WhackAMole, biplane, burn,
        elevator, gatescript, gojira, rotate>();
    OpponentReachCheck::registerCheck();
    // Returns early when this app already knows --autoplay, so a repeated call adds no second set
    // of options.
    Autoplay::registerOptions(app);
    // The mixer follows the ad layer's game sound from the first scene on.
    static const char kSoundHook = 0;
    // Only the address of kSoundHook matters: being static, it gives the same key on every call.
    // The lambda captures nothing, so it can run long after this function has returned.
    app.onEngineReady().add(&kSoundHook, [](Engine& e) { GameSound::of(e); });
}
