#include "engine/render/VirtualCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
std::vector<Ref<VirtualCamera>>& registry() {
    static std::vector<Ref<VirtualCamera>> r;
    return r;
}
uint64_t nextActivation() {
    static uint64_t n = 0;
    return ++n;
}
}  // namespace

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
    activation_ = nextActivation();
    auto& r = registry();
    std::erase_if(r, [this](const Ref<VirtualCamera>& v) { return !v || v.get() == this; });
    r.push_back(Ref<VirtualCamera>(this));
}

void VirtualCamera::OnDisable() {
    activation_ = 0;
    std::erase_if(registry(), [this](const Ref<VirtualCamera>& v) { return !v || v.get() == this; });
}

void VirtualCamera::MoveToTopOfPrioritySubqueue() {
    if (isActiveAndEnabled()) activation_ = nextActivation();
}

Vec3 VirtualCamera::desiredPosition() const {
    if (SceneObject* f = follow.get()) return f->transform().position() + followOffset;
    return transform().position();
}

Quat VirtualCamera::desiredRotation() const {
    if (SceneObject* l = lookAt.get()) {
        Vec3 d = l->transform().position() - desiredPosition();
        if (glm::length(d) > 1e-4f) return Mathf::LookRotation(d);
    }
    return transform().rotation();
}

VirtualCamera* VirtualCamera::live() {
    VirtualCamera* best = nullptr;
    for (auto& ref : registry()) {
        VirtualCamera* v = ref.get();
        if (!v || !v->isActiveAndEnabled()) continue;
        if (!best || v->priority > best->priority || (v->priority == best->priority && v->activation_ > best->activation_)) best = v;
    }
    return best;
}

std::vector<VirtualCamera*> VirtualCamera::all() {
    std::vector<VirtualCamera*> out;
    for (auto& ref : registry())
        if (VirtualCamera* v = ref.get(); v && v->isActiveAndEnabled()) out.push_back(v);
    return out;
}

}  // namespace engine
