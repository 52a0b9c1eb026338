/*
 * Drives a star-rating sheet from opening to a single close. Start holds the game clock and
 * disables the submit button until PickStar records a rating. Submit and NotNow both end in close,
 * which releases the clock, destroys the object and runs the completion without passing the rating
 * on.
 */
#include "sdk/storereview/StoreReviewSheet.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

void StoreReviewSheet::reflect(engine::Reflector<StoreReviewSheet>& r) {
    r.field("stars", &StoreReviewSheet::stars)
        .field("activeStar", &StoreReviewSheet::activeStar)
        .field("passiveStar", &StoreReviewSheet::passiveStar)
        .field("submitButton", &StoreReviewSheet::submitButton)
        .method("PickStar", &StoreReviewSheet::PickStar)
        .method("Submit", &StoreReviewSheet::Submit)
        .method("NotNow", &StoreReviewSheet::NotNow);
}

void StoreReviewSheet::Start() {
    clock_ = engine::ClockHolds::of(engine()).hold("store review sheet");
    if (engine::Button* b = submitButton.get()) b->interactable = false;
}

void StoreReviewSheet::PickStar(int n) {
    // Picks are 1-based while the images are 0-based: with five stars, a pick of 3 lights indexes
    // 0 to 2.
    if (closed_ || n < 1 || n > static_cast<int>(stars.size())) return;
    rating_ = n;
    for (size_t i = 0; i < stars.size(); ++i)
        if (engine::Image* img = stars[i].get()) img->setSprite(static_cast<int>(i) < n ? activeStar : passiveStar);
    if (engine::Button* b = submitButton.get()) b->interactable = true;
}

void StoreReviewSheet::Submit() {
    if (rating_ == 0) return;
    close("submitted");
}

void StoreReviewSheet::NotNow() { close("dismissed"); }

void StoreReviewSheet::close(const char* how) {
    if (closed_) return;
    // Set before anything else, so a second press or a call from inside the completion cannot run
    // it twice.
    closed_ = true;
    clock_.release();
    engine::Log::infof("[store review sandbox] review sheet {} ({} stars; the game is not told)", how, rating_);
    engine::Destroy(&gameObject());
    if (onClosed) {
        // Moved to a local first, so the callback may reassign onClosed while it runs.
        auto done = std::move(onClosed);
        done();
    }
}
