/*
 * Keeps the added cameras in order, through references that may go empty.
 */
#include "engine/render/VirtualCameraRegistry.h"

#include <algorithm>

#include "engine/render/VirtualCamera.h"

namespace engine {

void VirtualCameraRegistry::add(VirtualCamera* v) {
    // Removing first prevents duplicates and moves a camera added again to the end.
    remove(v);
    cameras_.push_back(Ref<VirtualCamera>(v));
}

void VirtualCameraRegistry::remove(VirtualCamera* v) {
    // Empty references are swept out on the same pass.
    std::erase_if(cameras_, [v](const Ref<VirtualCamera>& r) { return !r || r.get() == v; });
}

std::vector<VirtualCamera*> VirtualCameraRegistry::enabled() const {
    std::vector<VirtualCamera*> out;
    for (auto& r : cameras_)
        if (VirtualCamera* v = r.get(); v && v->isActiveAndEnabled()) out.push_back(v);
    return out;
}

}  // namespace engine
