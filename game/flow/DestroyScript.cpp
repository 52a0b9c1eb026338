/*
 * Removes the component's own object when DestroyMe is called by name.
 */
#include "game/flow/DestroyScript.h"

void DestroyScript::reflect(Reflector<DestroyScript>& r) { r.method("DestroyMe", &DestroyScript::DestroyMe); }
KB_COMPONENT(DestroyScript);

void DestroyScript::DestroyMe() { Destroy(&gameObject()); }
