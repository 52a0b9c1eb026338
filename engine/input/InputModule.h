#pragma once
// The engine/input module's one registration function: nothing yet: the input service is made on first use.
// Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class InputModule {
public:
    static void registerAll();
};

}  // namespace engine
