#pragma once
// `knockabout --autoplay --levels N [--weapon I]`: the options and the hook
// that puts an AutoplayBot into the running game; its summary is the last
// line on stdout and its result is the exit code.
#include <cstdint>

namespace engine {
class App;
class Engine;
}
class AutoplayBot;

struct AutoplayOptions {
    bool enabled = false;
    int levels = 1;
    int weapon = -1;              // -1: the saved weapon
    float levelTimeLimit = 90;    // game seconds per level
    bool world = false;           // --world: world mode only
};

class Autoplay {
public:
    // --autoplay, --levels, --weapon, --world, and the hook that starts the
    // bot once the engine is ready (the game module's registration).
    static void registerOptions(engine::App& app);
    // Creates the bot on its own DontDestroyOnLoad object of `engine`.
    static AutoplayBot* Start(engine::Engine& engine, const AutoplayOptions& o, uint64_t seed);
};
