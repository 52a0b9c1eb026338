/*
 * Switches the game sound only when the hold set turns from empty to non-empty or back.
 */
#include "ads/FullScreenSound.h"

#include "ads/AdController.h"

FullScreenSound::FullScreenSound(Engine& e) : engine_(e), holds_([this] { changed(); }) {}

void FullScreenSound::changed() {
    const bool off = !holds_.empty();
    if (off == off_) return;
    off_ = off;
    AdController::GameSound(engine_, !off);
}
