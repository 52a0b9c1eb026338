/*
 * Hands the caller's dispatcher to CapsuleBoxAlgorithm, which registers itself there; no state is
 * kept here.
 */
#include "engine/physics/ClosedFormContacts.h"

#include "engine/physics/detail/CapsuleBoxAlgorithm.h"

namespace engine {

void useClosedFormContacts(btCollisionDispatcher& dispatcher) { detail::CapsuleBoxAlgorithm::registerWith(dispatcher); }

}  // namespace engine
