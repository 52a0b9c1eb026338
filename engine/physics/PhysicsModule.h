#pragma once
// The engine/physics module's one registration function: the body, collider and joint components.
// Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class PhysicsModule {
public:
    static void registerAll();
};

}  // namespace engine
