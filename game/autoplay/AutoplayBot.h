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
#include "engine/render/Camera.h"
#include "game/autoplay/MenuPlayer.h"

class ArmController;
class BulletManager;
class OpponentScript;
class LevelManager;
class LevelManager_WorldMode;

class EatTrigger;

class AutoplayBot : public Component {
public:
    static void reflect(Reflector<AutoplayBot>& r);

    int levels = 1;              // levels to complete
    int weapon = -1;             // catalogue index to play with; -1: the saved choice
    float levelTimeLimit = 90;   // game seconds a level may take before the run fails
    int seed = 12345;            // the bot's own draws (target order, aim jitter)
    // World mode only: enter it with the world button, play every building
    // the browser offers, and end when the game is back to its levels.
    bool worldOnly = false;

    // Called once when the run is over (exit code 0: done, 1: a level was
    // not won in time, 2: bad weapon index).
    std::function<void(AutoplayBot&)> onFinished;

    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }
    int levelsCompleted() const { return completed_; }
    int kills() const { return kills_; }
    int buildingsCompleted() const { return buildings_; }
    double gameSeconds() const { return gameSeconds_; }
    int adsWatched() const { return adsWatched_; }  // full-screen ads closed by the bot
    bool leftABuildingByBack() const { return backState_ == BackState::Done; }  // world mode only
    // "levels: N completed, kills: K, game seconds: S" (+ ", buildings: B
    // completed" once world mode was played) + ", unlocked weapons: W,
    // themes: T"; world mode only: "buildings: B completed, kills: K, game
    // seconds: S".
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
    // A level a player could not go on with (every opponent left out of
    // sight, or nothing falls however it is struck): the bot taps the
    // level's restart button, as a player would. True while it does.
    bool restartWhenStuck();
    // While a full-screen ad is on screen: true, and the bot watches it to
    // its end and presses its close button, as a player would.
    bool watchAd();
    // Consents on the sandbox consent form; true while it is on screen.
    bool answerConsentForm();
    bool consentTapping_ = false;
    OpponentScript* pickTarget();
    // Opponents in sight worth a stroke (standing, counting, not tried too
    // often), and the others not yet down.
    void targetPool(std::vector<OpponentScript*>& best, std::vector<OpponentScript*>& rest) const;
    int countStroke(Handle target);  // one more stroke aimed at target: how many so far
    // Props worth a stroke: a target that wins the level (burning target,
    // biplane, monster) or a bomb among standing opponents, when the
    // weapon in play can set it off; null when none.
    SceneObject* pickProp();
    // An eat prop a carried body sets off, not yet fed this level: where on
    // screen to hold the arm's body, and whether it hangs inside there.
    EatTrigger* mouthToFeed(const ArmController& arm, Vec2& screen, bool& inside) const;
    // One frame of carrying a grabbed body; true once the pointer lets go.
    bool carry(ArmController& arm, double inPhase);
    bool propPointOf(const SceneObject& prop, Vec3& out) const;
    bool heldByDragger() const;  // a body dragger of the level holds a body
    ArmController* arm() const;
    BulletManager* gunOf(ArmController& a);  // the weapon's projectile spawner, if it shoots
    Camera* camera() const;                  // the player camera's, if any
    bool screenPointOf(const Vec3& world, Vec2& out) const;
    Vec3 aimPoint(const OpponentScript& o) const;  // where this stroke aims on o
    // A shot that falls: the part of o and the arc (lobHigh_) with a clear
    // way there, pressed where no body dragger takes a body; false (and the
    // drawn part) when there is none.
    bool chooseLob(const ArmController& a, const BulletManager& gun, const OpponentScript& o);
    bool dragGrabsAt(const Camera& cam, const Vec2& screen) const;

    // --- world mode (through the same pointer events) -------------------
    bool wantWorld() const;        // the world button shows and a building waits
    bool stepWorld();              // true: world mode owns this frame
    bool leaveBuildingOnce(const LevelManager_WorldMode& building);  // true: BACK owns this frame
    void browse();                 // in the browser: a swipe there and back, then play
    void tapAt(const Vec4& screenRect);
    void swipeBy(float dx);
    bool gestureRunning();         // plays the queued gesture, one event a frame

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
    double lastFall_ = 0;           // game time of the level's start or its latest kill
    double unseenSince_ = -1;       // since when no opponent left standing is in sight
    bool restartTapping_ = false;   // the restart button's tap is under way
    int restartLevelNo_ = -1;       // the level number restarted: its time limit runs on

    Phase phase_ = Phase::Wait;
    Ref<OpponentScript> target_;
    Ref<SceneObject> prop_;         // a prop aimed at instead of an opponent
    std::vector<std::pair<Handle, int>> propTries_;  // strokes aimed at each prop
    bool lobHigh_ = false;                           // a falling shot goes on the higher of its two arcs
    Ref<ArmController> gunArm_;                      // the arm gun_ was looked up for
    Ref<BulletManager> gun_;
    int aimLimb_ = -1;              // index into the target's bodies; -1: the middle of the body
    double phaseStart_ = 0;
    Vec2 pointer_{0};
    int strokes_ = 0;
    int adsWatched_ = 0;

    // World mode.
    int buildings_ = 0;
    bool worldPlayed_ = false;      // world mode was entered in this run
    bool worldEntering_ = false;    // the world button was tapped
    int enterFrames_ = 0;           // frames since that tap
    bool swipeShown_ = false;       // the browser's swipe there and back was made
    int swipeStage_ = 0;            // 0 none, 1 away (left), 2 back (right)
    int swipeFrom_ = -1;            // building number before the swipe
    double worldStepStart_ = 0;     // when the browser or cutscene in view began
    Handle worldLevel_;             // the world level those belong to
    // The building's BACK, tapped once a world-only run, and the completed
    // buildings saved at that tap.
    enum class BackState { None, Tapping, Tapped, Done };
    BackState backState_ = BackState::None;
    int backFromCompleted_ = 0;

    std::vector<std::pair<int, Vec2>> gesture_;  // queued pointer events: 0 down, 1 move, 2 up
    bool tapDown_ = false;          // a tap's press is out; its release comes next frame
    double lastRetry_ = -1e9;       // real time of the last tap on the no-connection retry
    MenuPlayer menus_;  // the weapon and theme menus between levels
};
