#pragma once
// The product's own options (the app module): what only the `knockabout`
// executable offers on its command line. Called from main after the modules
// below it; calling it again is harmless.

namespace engine {
class App;
}

class KnockaboutModule {
public:
    static void registerAll(engine::App& app);
};
