#pragma once
#include <cstdint>
#include <vector>

#include "engine/Prelude.h"

class ArmController;
class OpponentScript;

// On the root of every level template: counts its own opponents as they go
// down, shows or hides the shared ground, and reports the level's end.
class LevelManager : public Component {
public:
    static void reflect(Reflector<LevelManager>& r);

    // What a level is handed when it starts (the game manager hands it
    // before the level's set-up, and the weapon again when it changes).
    struct LevelStart {
        Ref<SceneObject> ground;  // the floor shared by all levels
        Ref<ArmController> arm;   // the striking arm of the weapon in play, if any
        Ref<Transform> camera;    // the player's camera
    };

    int totalEnemies = 1;  // opponents of this level that count
    bool showGround = true;
    // The play area around the level's origin, metres: an opponent whose
    // body leaves it (flung over the floor's edge, falling for ever) can
    // never be hit again, so it counts as down as a fall would.
    float playAreaDepth = 20;   // below the origin
    // Across, from the origin: the weapon stands 10 m behind it and the
    // longest arm reaches 32 m, so past 50 m nothing can hit an opponent.
    float playAreaRadius = 50;

    // Before the set-up: the ground, arm and camera of this level.
    void Begin(const LevelStart& start);
    void SetArm(ArmController* arm);
    const LevelStart& levelStart() const { return start_; }

    void Awake() override;      // hears the engine's opponentDown
    void OnDestroy() override;
    // Set-up: shows or hides the ground it was handed.
    void Start() override;
    // Four times a game second: opponents outside the play area count as down.
    void FixedUpdate() override;

    // Once per fallen opponent of this level (OpponentScript::MarkDead).
    void ManageEnemies();
    // Kinds of level decide what the end means; the base logs "LevelEnded"
    // and raises the engine's levelCleared, which the game manager hears.
    virtual void EndLevel();
    // A level the player may leave unwon from the HUD (a building), and
    // leaving it; the normal levels are not.
    virtual bool leavable() const { return false; }
    virtual void Leave() {}

private:
    void OnOpponentDown(OpponentScript& o);
    // The opponents below this level in hierarchy order, inactive ones
    // included: gathered again only when some object anywhere changed
    // parent (a new or moved object), so a check walks no hierarchy. The
    // game never adds an opponent to an object already in play.
    const std::vector<Ref<OpponentScript>>& opponents();
    LevelStart start_;
    double nextAreaCheck_ = 0;  // fixed time of the next play-area check
    std::vector<Ref<OpponentScript>> opponents_;
    uint64_t opponentsEpoch_ = ~0ull;  // Transform::hierarchyEpoch() they were gathered at
};
