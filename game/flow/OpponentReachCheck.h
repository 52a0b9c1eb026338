#pragma once
#include <string>
#include <vector>

#include "engine/Prelude.h"

class GameManager;

// An opponent beyond every arm's reach can never be hit, so its level
// could not be won. This check holds the game scene's levels to the
// catalogue's shortest arm: `--check-content` reports each opponent out of
// it as an error.
class OpponentReachCheck {
public:
    struct Miss {
        std::string level;     // the level template's name
        std::string opponent;  // the opponent's path inside it
        float distance = 0;    // from the player's camera to its body, metres
        float reach = 0;       // of the shortest arm
    };

    // The shortest reach of the catalogue's striking arms (visual-only
    // copies excluded); 0 when the catalogue has none.
    static float shortestReach(const GameManager& gm);
    // Every opponent of the level list and the preview level that the
    // shortest arm cannot reach from the player's camera.
    static std::vector<Miss> misses(const GameManager& gm);
    // Adds the check to --check-content.
    static void registerCheck();
};
