#pragma once
// A per-animator override set: the base controller's states with some of
// their clips replaced, keyed by the original clip name ("Action").
//
//   auto ov = std::make_shared<AnimatorOverrideController>(animator->runtimeAnimatorController());
//   animator->setOverrideController(ov);
//   ov->set("Action", animationClip);
//
// A null clip removes the override (the original plays again). A state that
// is playing keeps its normalised time when its clip is replaced.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Assets.h"

namespace engine {

class AnimationClip;
class AnimatorController;

class AnimatorOverrideController {
public:
    AnimatorOverrideController() = default;
    explicit AnimatorOverrideController(std::shared_ptr<const AnimatorController> base) : base_(std::move(base)) {}

    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return base_; }
    void setRuntimeAnimatorController(std::shared_ptr<const AnimatorController> base) {
        base_ = std::move(base);
        ++version_;
    }

    void set(const std::string& originalClip, std::shared_ptr<AnimationClip> clip);
    void set(const std::string& originalClip, const Asset<AnimationClip>& clip) { set(originalClip, clip.ptr); }
    // The replacement for a clip name, or null.
    std::shared_ptr<AnimationClip> get(const std::string& originalClip) const;
    // The clip a state plays: the replacement, else the original.
    std::shared_ptr<AnimationClip> resolve(const std::string& originalClip,
                                           const std::shared_ptr<AnimationClip>& original) const;
    size_t overridesCount() const { return clips_.size(); }
    void clear();

    // Bumped on every change; animators rebind when it moves.
    uint64_t version() const { return version_; }

private:
    std::shared_ptr<const AnimatorController> base_;
    std::map<std::string, std::shared_ptr<AnimationClip>> clips_;
    uint64_t version_ = 1;
};

}  // namespace engine
