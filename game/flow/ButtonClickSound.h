#pragma once
#include "engine/Prelude.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

// The click of every visible button in the scene, through the AudioSource on
// its own object. Invisible controls (the debug taps) stay silent, so a
// click never gives them away.
class ButtonClickSound : public Component {
public:
    Asset<AudioClip> clip;  // content: "clip": "Click"
    float volume = 1;

    static void reflect(Reflector<ButtonClickSound>& r);
    void OnEnable() override;
    void OnDisable() override;

private:
    void Clicked(Button& b);
};
