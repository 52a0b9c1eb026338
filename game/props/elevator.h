#pragma once
#include "engine/Prelude.h"

// Marks a lift in the scenery; its animator does the riding.
class elevator : public Component {
public:
    static void reflect(Reflector<elevator>& r);
};
