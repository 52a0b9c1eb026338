/*
 * Registers Fire by name; being virtual, the call reaches a prop's override.
 */
#include "game/combat/Weapons.h"

void Weapons::reflect(Reflector<Weapons>& r) { r.method("Fire", &Weapons::Fire); }
