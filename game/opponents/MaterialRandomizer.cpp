/*
 * Registers a component that reflects no fields and runs nothing.
 */
#include "game/opponents/MaterialRandomizer.h"

KB_COMPONENT(MaterialRandomizer);
