#pragma once
// A camera pose (its transform) and lens that a CameraBrain on the real
// camera can take over. Among enabled virtual cameras the highest priority
// is live; equal priorities go to the one activated (enabled) most recently,
// so switching an object on hands it the view.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class VirtualCamera : public Component {
public:
    int priority = 10;
    float fieldOfView = 60;     // degrees, vertical
    float blendTime = -1;       // seconds to blend in; -1: the brain's default
    Ref<SceneObject> follow;    // optional: keeps followOffset from this object
    Vec3 followOffset{0, 2, -6};
    Ref<SceneObject> lookAt;    // optional: turns toward this object

    static void reflect(Reflector<VirtualCamera>& r);

    // Order of activation (larger: more recent); 0 while disabled.
    uint64_t activation() const { return activation_; }
    // Raises this camera to the front among equal priorities.
    void MoveToTopOfPrioritySubqueue();
    // The pose this camera asks for now (follow and look-at applied).
    Vec3 desiredPosition() const;
    Quat desiredRotation() const;

    // The live camera of an engine: enabled, highest priority, most
    // recently activated; null if none.
    static VirtualCamera* live(Engine& e);
    static std::vector<VirtualCamera*> all(Engine& e);  // enabled, in the order enabled

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t activation_ = 0;
};

}  // namespace engine
