#pragma once
// The whole game's sound: a master volume and a pause (silence, every
// voice holds its place), e.g. around full-screen ads.
namespace engine {

class AudioListener {
public:
    static void setPause(bool paused);
    static bool pause();
    static void setVolume(float volume);  // 0..1 (clamped at 0)
    static float volume();
};

}  // namespace engine
