#pragma once
// The engine/render module's one registration function: the renderer's components and the material, mesh and texture loaders.
// Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class RenderModule {
public:
    static void registerAll();
};

}  // namespace engine
