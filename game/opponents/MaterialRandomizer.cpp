#include "game/opponents/MaterialRandomizer.h"
