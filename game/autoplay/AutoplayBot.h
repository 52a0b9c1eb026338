#pragma once
// A player made of code: it aims at a standing opponent through the game's
// camera, presses, holds and releases through the input layer, exactly as
// a finger would, until the wanted number of levels is completed. It lives
// on its own object that survives scene loads.
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>
#include <string>

#include "engine/Prelude.h"
#include "game/autoplay/MenuPlayer.h"

class ArmController;
class OpponentScript;
class LevelManager;

class AutoplayBot : public Component {
public:
    static void reflect(Reflector<AutoplayBot>& r);

    int levels = 1;              // levels to complete
    int weapon = -1;             // catalogue index to play with; -1: the saved choice
    float levelTimeLimit = 90;   // game seconds a level may take before the run fails
    int seed = 12345;            // the bot's own draws (target order, aim jitter)

    // Called once when the run is over (exit code 0: done, 1: a level was
    // not won in time, 2: bad weapon index).
    std::function<void(AutoplayBot&)> onFinished;

    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }
    int levelsCompleted() const { return completed_; }
    int kills() const { return kills_; }
    double gameSeconds() const { return gameSeconds_; }
    // "levels: N completed, kills: K, game seconds: S, unlocked weapons: W, themes: T"
    std::string summary() const;
    // Why the run failed (empty when it did not).
    const std::string& failure() const { return failure_; }

    void Start() override;  // seeds the bot's own draws
    void Update() override;

private:
    enum class Phase { Wait, Aim, Carry, Recover };

    void finish(int code, std::string why = {});
    // Prompts that stop the game (rating dialog, the store's review sheet,
    // the no-connection dialog), answered with taps as a player would; true
    // while one is up.
    bool answerPrompts();
    bool tap(const Ref<SceneObject>& button);  // false when it cannot be tapped
    void trackLevel();
    void trackKills();
    void play();
    OpponentScript* pickTarget();
    ArmController* arm() const;
    bool screenPointOf(const Vec3& world, Vec2& out) const;
    Vec3 aimPoint(const OpponentScript& o) const;  // where this stroke aims on o

    std::mt19937 rng_;
    bool finished_ = false;
    int exitCode_ = 0;
    int completed_ = 0;
    int kills_ = 0;
    double gameSeconds_ = 0;
    std::string failure_;
    bool weaponChecked_ = false;

    Ref<LevelManager> level_;       // level being played
    bool levelDone_ = false;        // its enemies are all down (or it was replaced)
    double levelStart_ = 0;
    std::vector<Ref<OpponentScript>> opponents_;  // the level's opponents, in creation order
    std::vector<Handle> counted_;   // opponents already seen dead
    std::vector<std::pair<Handle, int>> misses_;  // strokes aimed at each opponent
    bool sawRetract_ = false;

    Phase phase_ = Phase::Wait;
    Ref<OpponentScript> target_;
    int aimLimb_ = -1;              // index into the target's bodies; -1: the middle of the body
    double phaseStart_ = 0;
    Vec2 pointer_{0};
    int strokes_ = 0;
    bool tapDown_ = false;          // a tap's press is out; its release comes next frame
    double lastRetry_ = -1e9;       // real time of the last tap on the no-connection retry
    MenuPlayer menus_;  // the weapon and theme menus between levels
};
