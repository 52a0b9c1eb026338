#pragma once
// The engine/content module's one registration function: the JSON reader of scenes and templates.
// Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class ContentModule {
public:
    static void registerAll();
};

}  // namespace engine
