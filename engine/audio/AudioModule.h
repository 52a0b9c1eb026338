#pragma once
// The engine/audio module's one registration function: the audio source component and the sound loader.
// Called in order from the program's main (and by tests); calling it again is harmless.

namespace engine {

class AudioModule {
public:
    static void registerAll();
};

}  // namespace engine
