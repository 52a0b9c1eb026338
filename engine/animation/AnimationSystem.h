#pragma once
// Per-engine runner of animators and look rigs in Phase::Animation:
// rigs take back last frame's aim, animators pose, rigs aim again.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class Animator;
class LookRig;

class AnimationSystem {
public:
    explicit AnimationSystem(Engine& e);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;

    void add(Animator* a);
    void remove(Animator* a);
    void add(LookRig* r);
    void remove(LookRig* r);
    size_t animatorCount() const { return animators_.size(); }

    // One pass (the hook runs it every frame).
    void run();

private:
    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<LookRig>> rigs_;
    // The snapshots run() walks, kept so that a frame copies without allocating.
    std::vector<Ref<Animator>> animatorsRun_;
    std::vector<Ref<LookRig>> rigsRun_;
};

}  // namespace engine
