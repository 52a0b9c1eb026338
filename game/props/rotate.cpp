/*
 * Writes the whole local rotation from y, so a tilt set elsewhere is overwritten each frame.
 */
#include "game/props/rotate.h"

void rotate::reflect(Reflector<rotate>&) {}

void rotate::Update() {
    transform().setLocalRotation(Mathf::Euler({0, y, 0}));
    y += 0.1f;
}
