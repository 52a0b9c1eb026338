#pragma once
// The game's state that lives as long as its engine: a scene load keeps
// it, a new engine starts from the values below, and two engines in one
// process never share it. Each piece belongs to the class that describes
// it and is reached through that class's static name (GameManager::streak,
// ArmController::retractAll, ...), an EngineValue that resolves to the
// current engine's copy. The events here are how the pieces below the game
// manager tell it something without including it.
#include <random>
#include <string>

#include "engine/Prelude.h"
#include "game/unlockables/ThemeType.h"

class GameManager;
class LevelManager;
class OpponentScript;

class GameState {
public:
    // The looks stream starts from the game's generator as it stands (the
    // same run, the same faces) without drawing from it.
    explicit GameState(Engine& e) : looks(looksSeed(e.randomState())) {}
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
    static GameState& of(Engine& engine) { return engine.service<GameState>(); }
    // The shortcut behind the static names: the engine now stepping.
    static GameState& current() { return of(Engine::current()); }

    using Reward = void (*)();

    Ref<GameManager> instance;   // GameManager::instance: the game scene's registered manager
    int streak = 1;              // GameManager::streak: paces banners, interstitials, rating prompts
    Ref<Transform> lookTarget;   // GameManager::lookTarget: where every opponent looks
    bool retractAll = false;     // ArmController::retractAll: the eat request shared by all arms
    bool lookAtDead = false;     // OpponentScript::lookAtDead: a look-at-the-victim episode runs
    Reward reward = nullptr;     // PluginCallbackManager::reward: the action a payout runs
    Ref<Object> extraScripts;    // PluginCallbackManager::extraScripts: what it works on
    // Draws for looks alone (which face of a set shows): physics and the
    // bot's run never see them.
    std::mt19937 looks;
    static uint32_t looksSeed(const RandomState& r) { return uint32_t((r.s[0] ^ r.s[1] ^ r.s[2] ^ r.s[3]) >> 16); }

    // An opponent was counted down (OpponentScript::MarkDead); each level
    // counts its own.
    Event<OpponentScript&> opponentDown;
    // A level's base EndLevel: the game manager ends the level in play.
    Event<LevelManager&> levelCleared;
    // The theme slider filled: the theme to unlock.
    Event<ThemeType> themeReached;
    // An alert for the registered game manager to show.
    Event<const std::string&> alertWanted;
    // Raises alertWanted; with nobody to show it, says so.
    void ShowAlert(const std::string& message) {
        if (alertWanted.empty()) Log::warningf("alert \"{}\" not shown: no game manager", message);
        else alertWanted.raise(message);
    }
};

// A static name for one member of the current engine's GameState: reads,
// writes and compares as the member itself; a Ref member also reads as its
// target (get(), ->, bool).
template <class T, T GameState::*Member>
class EngineValue : public EngineValueName<EngineValue<T, Member>, T> {
public:
    using EngineValueName<EngineValue, T>::operator=;
    T& value() const { return GameState::current().*Member; }
};
