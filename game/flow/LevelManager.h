#pragma once
#include "engine/Prelude.h"

// On the root of every level template: counts the enemies still standing,
// shows or hides the shared ground, reports the level's end.
class LevelManager : public Component {
public:
    static void reflect(Reflector<LevelManager>& r);

    int totalEnemies = 1;  // opponents of this level that count
    bool showGround = true;

    // Set-up: shows or hides GameManager::instance->ground.
    void Start() override;

    // Once per fallen opponent (callers mark it dead at the same time).
    void ManageEnemies();
    // Kinds of level decide what the end means; the base asks the game
    // manager for EndLevel(1.5, false).
    virtual void EndLevel();
};
