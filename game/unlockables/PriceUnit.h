#pragma once
#include "engine/Prelude.h"

// How a weapon or a theme card is unlocked.
enum class PriceUnit {
    Coins = 0,
    Ads = 1,         // a number of rewarded ads
    levelNo = 2,     // reaching a level number
    NotAvailable = 3 // shown as coming soon
};

KB_ENUM(PriceUnit, {PriceUnit::Coins, "Coins"}, {PriceUnit::Ads, "Ads"}, {PriceUnit::levelNo, "levelNo"},
        {PriceUnit::NotAvailable, "NotAvailable"});
