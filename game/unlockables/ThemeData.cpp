/*
 * Registers the marker component; its empty reflect() is in the header.
 */
#include "game/unlockables/ThemeData.h"

KB_COMPONENT(ThemeData);
