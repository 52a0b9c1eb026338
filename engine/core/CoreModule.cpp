/*
 * Adds Transform to the type registry, the module's only registration.
 */
#include "engine/core/CoreModule.h"

#include "engine/core/Transform.h"

namespace engine {

void CoreModule::registerAll() { TypeRegistry::add<Transform>(); }

}  // namespace engine
