#pragma once
// The engine/platform module's one registration function: nothing yet: the preference store and device facts are made on first
// use. Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class PlatformModule {
public:
    static void registerAll();
};

}  // namespace engine
