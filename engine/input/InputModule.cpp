#include "engine/input/InputModule.h"

namespace engine {

// Its services (made on first use by engine.service<T>()) need nothing
// registered; the function stands so that the start-up order lists every module.
void InputModule::registerAll() {}

}  // namespace engine
