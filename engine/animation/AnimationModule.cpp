/*
 * Puts the module's component types in the type registry, which curve parsing consults, and then
 * registers the clip and controller loaders.
 */
#include "engine/animation/AnimationModule.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/LookRig.h"
#include "engine/animation/SkinnedMesh.h"

namespace engine {

void AnimationModule::registerAll() {
    TypeRegistry::add<Animator, LookRig, SkinnedMesh>();
    AnimationClip::registerLoader();
    AnimatorController::registerLoader();
}

}  // namespace engine
