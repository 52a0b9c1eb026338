#pragma once
// The virtual cameras of one engine (a service): those enabled, and the
// activation counter that orders equal priorities.
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Engine;
class VirtualCamera;

class VirtualCameraRegistry {
public:
    explicit VirtualCameraRegistry(Engine&) {}

    void add(VirtualCamera* v);
    void remove(VirtualCamera* v);
    uint64_t nextActivation() { return ++activations_; }
    // Enabled cameras, in the order they were enabled.
    std::vector<VirtualCamera*> enabled() const;

private:
    std::vector<Ref<VirtualCamera>> cameras_;
    uint64_t activations_ = 0;
};

}  // namespace engine
