#pragma once
#include "engine/Prelude.h"

// Marks a theme's content; no behaviour.
class ThemeData : public Component {
public:
    static void reflect(Reflector<ThemeData>&) {}
};
