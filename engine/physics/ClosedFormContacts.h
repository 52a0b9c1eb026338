#pragma once
// The engine's own pair tests on a Bullet dispatcher, for a world written
// directly on Bullet that should collide as the engine's does (the ragdoll
// benchmark's bare world). Needs no Bullet header here.
class btCollisionDispatcher;

namespace engine {

// Capsule against box in closed form (both pair orders).
void useClosedFormContacts(btCollisionDispatcher& dispatcher);

}  // namespace engine
