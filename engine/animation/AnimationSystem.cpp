/*
 * Drives one engine's animators and look rigs through a hook in the Animation phase. Components
 * enter and leave two lists without duplicates, and run() walks copies of them.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/LookRig.h"

namespace engine {

AnimationSystem::AnimationSystem(Engine& e) : engine_(e) {
    hook_ = e.addHook(Phase::Animation, [this] { run(); });
}

// The hook's lambda holds this, so it must go before the system does.
AnimationSystem::~AnimationSystem() { engine_.removeHook(hook_); }

void AnimationSystem::add(Animator* a) {
    Ref<Animator> r(a);
    if (std::find(animators_.begin(), animators_.end(), r) == animators_.end()) animators_.push_back(r);
}
void AnimationSystem::remove(Animator* a) {
    Ref<Animator> r(a);
    std::erase(animators_, r);
}
void AnimationSystem::add(LookRig* rig) {
    Ref<LookRig> r(rig);
    if (std::find(rigs_.begin(), rigs_.end(), r) == rigs_.end()) rigs_.push_back(r);
}
void AnimationSystem::remove(LookRig* rig) {
    Ref<LookRig> r(rig);
    std::erase(rigs_, r);
}

void AnimationSystem::run() {
    // Snapshots: handlers (clip events) may enable or disable animators.
    rigsRun_ = rigs_;
    for (auto& r : rigsRun_)
        if (LookRig* rig = r.get(); rig && rig->isActiveAndEnabled()) rig->Restore();
    animatorsRun_ = animators_;
    for (auto& r : animatorsRun_) {
        Animator* a = r.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        a->Evaluate(a->unscaledTime ? engine_.unscaledDeltaTime() : engine_.deltaTime());
    }
    // Copied afresh, because evaluating animators may have changed the list of rigs.
    rigsRun_ = rigs_;
    for (auto& r : rigsRun_)
        if (LookRig* rig = r.get(); rig && rig->isActiveAndEnabled()) rig->Apply();
    // Refs whose component is gone were skipped above and are swept here, after the walks.
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    std::erase_if(rigs_, [](const Ref<LookRig>& r) { return !r; });
}

}  // namespace engine
