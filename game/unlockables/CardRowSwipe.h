#pragma once
#include "engine/Prelude.h"

namespace engine {
class Scrollbar;
}

// On a row's viewport: a swipe across the cards scrolls the row through its
// scrollbar, as dragging the bar does. A press that travels past
// `dragThreshold` is a swipe, not a tap: the card it began on is not chosen.
class CardRowSwipe : public Component {
public:
    static void reflect(Reflector<CardRowSwipe>& r);

    Ref<Scrollbar> scrollbar;  // holds the row (content) and its viewport
    float dragThreshold = 24;  // screen pixels of travel before a press scrolls

    void Update() override;
    bool dragging() const { return dragging_; }

private:
    bool pressed_ = false, dragging_ = false;
    float startX_ = 0, startValue_ = 0;
};
