#pragma once
#include "engine/Prelude.h"

// On the root of every level template: counts the enemies still standing,
// shows or hides the shared ground, reports the level's end.
class LevelManager : public Component {
public:
    static void reflect(Reflector<LevelManager>& r);

    int totalEnemies = 1;  // opponents of this level that count
    bool showGround = true;
    // The play area around the level's origin, metres: an opponent whose
    // body leaves it (flung over the floor's edge, falling for ever, or past
    // the reach of the arm in play) can never be hit again, so it counts as
    // down as a fall would.
    float playAreaDepth = 20;   // below the origin
    // Across, from the origin: the weapon stands 10 m behind it and the
    // longest arm reaches 32 m, so past 50 m nothing can hit an opponent.
    float playAreaRadius = 50;

    // Set-up: shows or hides GameManager::instance->ground.
    void Start() override;
    // Four times a game second: opponents outside the play area count as down.
    void FixedUpdate() override;

    // Once per fallen opponent (callers mark it dead at the same time).
    void ManageEnemies();
    // Kinds of level decide what the end means; the base asks the game
    // manager for EndLevel(1.5, false).
    virtual void EndLevel();

private:
    double nextAreaCheck_ = 0;  // fixed time of the next play-area check
};
