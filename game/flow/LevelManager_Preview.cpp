/*
 * Adds no reflected fields of its own and registers the base level's.
 */
#include "game/flow/LevelManager_Preview.h"

void LevelManager_Preview::reflect(Reflector<LevelManager_Preview>& r) { r.base<LevelManager>(); }
