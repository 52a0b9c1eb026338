/*
 * Polls the pointer each frame and turns a horizontal drag that began inside the viewport into
 * scrollbar movement. A press records its position and the bar's value; later frames measure
 * travel from that start, and letting go clears the state.
 */
#include "game/unlockables/CardRowSwipe.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

void CardRowSwipe::reflect(Reflector<CardRowSwipe>& r) {
    r.field("scrollbar", &CardRowSwipe::scrollbar).field("dragThreshold", &CardRowSwipe::dragThreshold);
}

void CardRowSwipe::Update() {
    Scrollbar* bar = scrollbar.get();
    auto* view = GetComponent<RectTransform>();
    RectTransform* row = bar ? bar->content.get() : nullptr;
    if (!bar || !view || !row) return;
    const Vec3 mp = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        pressed_ = view->Contains(Vec2(mp.x, mp.y));
        dragging_ = false;
        startX_ = mp.x;
        startValue_ = bar->value();
        return;
    }
    if (!pressed_) return;
    if (!Input::GetMouseButton(0)) {
        pressed_ = dragging_ = false;
        return;
    }
    const float dx = mp.x - startX_;
    if (!dragging_) {
        if (std::fabs(dx) < dragThreshold) return;
        // Stays set until release, so moving back within the threshold still scrolls.
        dragging_ = true;
        // A swipe chooses no card: the press it began as lets go outside.
        for (Button* b : row->GetComponentsInChildren<Button>())
            if (b->isPressed()) b->OnPointerUp(Vec2(mp.x, mp.y), false);
    }
    // The row follows the finger: its hidden width is the scrollbar's 0..1.
    const float hidden = row->screenRect().z - view->screenRect().z;
    // Dragging left raises the value: with 500 hidden pixels, a start value of 0.2 and dx of -100,
    // it becomes 0.2 + 100/500 = 0.4. A row no wider than its viewport is left alone, which also
    // avoids dividing by zero.
    if (hidden > 0) bar->setValue(std::clamp(startValue_ - dx / hidden, 0.f, 1.f));
}
