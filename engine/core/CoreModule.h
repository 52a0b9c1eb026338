#pragma once
// The engine/core module's one registration function: the object model's own component (Transform).
// Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class CoreModule {
public:
    static void registerAll();
};

}  // namespace engine
