#pragma once
#include "engine/Prelude.h"

// The selection frame of the menus: moved onto a card, first among the
// card's children (drawn behind them), centred on it.
class SelectionFrame {
public:
    static void MoveOnto(Transform& frame, Transform& card);
};
