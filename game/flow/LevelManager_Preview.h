#pragma once
#include "game/flow/LevelManager.h"

// The level played behind the weapon preview; behaves as the base.
class LevelManager_Preview : public LevelManager {
public:
    static void reflect(Reflector<LevelManager_Preview>& r);
};
