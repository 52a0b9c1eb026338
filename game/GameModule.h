#pragma once
// The game module's one registration function: the game's components and the autoplay options.
// Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {
class App;
}

class GameModule {
public:
    static void registerAll(engine::App& app);
};
