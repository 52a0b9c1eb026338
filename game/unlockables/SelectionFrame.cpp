/*
 * Attaches the frame to a card, then zeroes its anchored position if it has a RectTransform and
 * its local position otherwise.
 */
#include "game/unlockables/SelectionFrame.h"

#include "engine/ui/RectTransform.h"

void SelectionFrame::MoveOnto(Transform& frame, Transform& card) {
    frame.SetParent(&card, false);
    frame.SetSiblingIndex(0);
    if (auto* rt = frame.gameObject().GetComponent<RectTransform>()) {
        rt->setAnchoredPosition(Vec2(0));
        rt->applyTree();
    } else {
        frame.setLocalPosition(Vec3(0));
    }
}
