#pragma once
// The engine/app module's one registration function: the engine's own
// command-line options (run, data, render, record and replay) and the window
// as the presenter. Called in order from the program's main (and by tests);
// calling it again is harmless.

namespace engine {

class App;

class AppModule {
public:
    static void registerAll(App& app);
};

}  // namespace engine
