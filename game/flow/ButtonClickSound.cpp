/*
 * Subscribes to the clicks of any button while enabled, and plays the clip for those not hidden by
 * a transparent image.
 */
#include "game/flow/ButtonClickSound.h"

void ButtonClickSound::reflect(Reflector<ButtonClickSound>& r) {
    r.field("clip", &ButtonClickSound::clip).field("volume", &ButtonClickSound::volume);
}

void ButtonClickSound::OnEnable() { Button::onAnyClick().add(this, &ButtonClickSound::Clicked); }
void ButtonClickSound::OnDisable() { Button::onAnyClick().remove(this, &ButtonClickSound::Clicked); }

void ButtonClickSound::Clicked(Button& b) {
    const Image* img = b.GetComponent<Image>();
    // A button without an Image still clicks.
    if (img && img->color.a <= 0) return;
    if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(clip, volume);
}
