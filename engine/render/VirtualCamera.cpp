/*
 * Chooses which enabled virtual camera has the view and works out the pose it asks for. Enabling
 * takes a fresh number from the registry's counter and joins its list; live() walks that list,
 * comparing priority first and number second. The pose is computed anew on each call from the
 * followed and watched objects.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/VirtualCameraRegistry.h"

namespace engine {

void VirtualCamera::reflect(Reflector<VirtualCamera>& r) {
    r.field("priority", &VirtualCamera::priority)
        .field("fieldOfView", &VirtualCamera::fieldOfView)
        .field("blendTime", &VirtualCamera::blendTime)
        .field("follow", &VirtualCamera::follow)
        .field("followOffset", &VirtualCamera::followOffset)
        .field("lookAt", &VirtualCamera::lookAt)
        .method("MoveToTopOfPrioritySubqueue", &VirtualCamera::MoveToTopOfPrioritySubqueue);
}

void VirtualCamera::OnEnable() {
    auto& r = engine().service<VirtualCameraRegistry>();
    activation_ = r.nextActivation();
    r.add(this);
}

void VirtualCamera::OnDisable() {
    // The counter is raised before it is handed out, so 0 lies below every number an enabled
    // camera can hold.
    activation_ = 0;
    if (auto* r = engine().findService<VirtualCameraRegistry>()) r->remove(this);
}

void VirtualCamera::MoveToTopOfPrioritySubqueue() {
    if (isActiveAndEnabled()) activation_ = engine().service<VirtualCameraRegistry>().nextActivation();
}

Vec3 VirtualCamera::desiredPosition() const {
    if (SceneObject* f = follow.get()) return f->transform().position() + followOffset;
    return transform().position();
}

Quat VirtualCamera::desiredRotation() const {
    if (SceneObject* l = lookAt.get()) {
        // Measured from the followed position, not the transform's own, so the aim fits where the
        // camera is to stand. At 1e-4 or closer there is no usable direction, and the transform's
        // rotation is returned.
        Vec3 d = l->transform().position() - desiredPosition();
        if (glm::length(d) > 1e-4f) return Mathf::LookRotation(d);
    }
    return transform().rotation();
}

VirtualCamera* VirtualCamera::live(Engine& e) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : all(e)) {
        // Priorities 10, 10 and 5 with numbers 1, 2 and 3 give the second camera: the 5 loses
        // despite its later number.
        if (!best || v->priority > best->priority || (v->priority == best->priority && v->activation_ > best->activation_)) best = v;
    }
    return best;
}

std::vector<VirtualCamera*> VirtualCamera::all(Engine& e) {
    auto* r = e.findService<VirtualCameraRegistry>();
    return r ? r->enabled() : std::vector<VirtualCamera*>{};
}

}  // namespace engine
