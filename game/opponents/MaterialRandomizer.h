#pragma once
#include "engine/Prelude.h"

// Kept for content that names it; no fields, no behaviour.
class MaterialRandomizer : public Component {
public:
    static void reflect(Reflector<MaterialRandomizer>&) {}
};
