#pragma once
#include "engine/Prelude.h"

// Opponent themes. The saved key "Theme" holds the selected value; each
// value's name is also the key of that theme's unlock state.
enum class ThemeType {
    Vanila = 0,
    Zombie = 1,
    Robber = 2,
    Scientist = 3,
    Female = 4,
    Stickman = 5,
    NotAvailable = 6,
    SquidGame = 7,
};

KB_ENUM(ThemeType, {ThemeType::Vanila, "Vanila"}, {ThemeType::Zombie, "Zombie"}, {ThemeType::Robber, "Robber"},
        {ThemeType::Scientist, "Scientist"}, {ThemeType::Female, "Female"}, {ThemeType::Stickman, "Stickman"},
        {ThemeType::NotAvailable, "NotAvailable"}, {ThemeType::SquidGame, "SquidGame"});
