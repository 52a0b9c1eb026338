/*
 * Registers DestroyMe so that content can call it by name.
 */
#include "game/flow/DestroyScript.h"

void DestroyScript::reflect(Reflector<DestroyScript>& r) { r.method("DestroyMe", &DestroyScript::DestroyMe); }

void DestroyScript::DestroyMe() { Destroy(&gameObject()); }
