#pragma once
// The engine/ui module's one registration function: the canvas and widget components, the sprite loader and the stretched-sprite
// check. Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class UiModule {
public:
    static void registerAll();
};

}  // namespace engine
