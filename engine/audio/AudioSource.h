#pragma once
// Plays a clip on request, or when its object is switched on
// (playOnAwake); switching it off stops it. Volume, pitch, loop and mute
// may change while it plays.
#include "engine/core/Assets.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
public:
    static void reflect(Reflector<AudioSource>& r);

    Asset<AudioClip> clip;
    float volume = 1;        // 0..1
    float pitch = 1;         // playback rate
    bool loop = false;
    bool playOnAwake = true; // play each time the source is enabled
    bool mute = false;
    bool music = false;      // on the music volume; never started in headless runs

    // Starts the clip from the beginning (restarts it when playing).
    void Play();
    void Stop();             // the clip and any one-shots
    void Pause();
    void UnPause();
    // Plays a clip over whatever plays, at volume * volumeScale.
    void PlayOneShot(const Asset<AudioClip>& c, float volumeScale = 1);
    bool isPlaying() const;  // the clip (not one-shots) is playing; false while paused
    float time() const;      // seconds into the clip

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    uint64_t voice_ = 0;
    bool paused_ = false;
};

}  // namespace engine
