#pragma once
#include <string>

#include "engine/Prelude.h"

namespace engine {
class CharacterJoint;
}

// The joint that holds a body under the pointer (the grab arm's and the
// body dragger's): an object of its own with a kinematic body and a loose
// ball joint, so the held body dangles and turns freely.
class DragJoint {
public:
    static CharacterJoint* Create(Engine& engine, const std::string& name, Transform* parent);
};
