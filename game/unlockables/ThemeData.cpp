#include "game/unlockables/ThemeData.h"
