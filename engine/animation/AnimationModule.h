#pragma once
// The engine/animation module's one registration function: the animator and rig components, and the clip and controller loaders.
// Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class AnimationModule {
public:
    static void registerAll();
};

}  // namespace engine
