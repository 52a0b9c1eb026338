/*
 * Stores replacement clips by original clip name; resolve falls back to the original clip when no
 * replacement is held.
 */
#include "engine/animation/AnimatorOverrideController.h"

#include "engine/animation/AnimationClip.h"

namespace engine {

void AnimatorOverrideController::set(const std::string& originalClip, std::shared_ptr<AnimationClip> clip) {
    if (clip) clips_[originalClip] = std::move(clip);
    else clips_.erase(originalClip);
    // Counts even when the same clip is set again or erase finds nothing, so the version can move
    // without a real change.
    ++version_;
}

std::shared_ptr<AnimationClip> AnimatorOverrideController::get(const std::string& originalClip) const {
    auto it = clips_.find(originalClip);
    return it == clips_.end() ? nullptr : it->second;
}

std::shared_ptr<AnimationClip> AnimatorOverrideController::resolve(const std::string& originalClip,
                                                                   const std::shared_ptr<AnimationClip>& original) const {
    if (originalClip.empty()) return original;
    auto r = get(originalClip);
    return r ? r : original;
}

void AnimatorOverrideController::clear() {
    clips_.clear();
    ++version_;
}

}  // namespace engine
