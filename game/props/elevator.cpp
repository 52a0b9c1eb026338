/*
 * Registers a component that has no fields to expose.
 */
#include "game/props/elevator.h"

void elevator::reflect(Reflector<elevator>&) {}
