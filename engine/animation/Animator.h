#pragma once
// Plays an AnimatorController on the object's hierarchy: one layer of
// states with clips, parameters, triggers and crossfades. Evaluated once per
// frame in Phase::Animation (after Update, routines and tweens, before
// LateUpdate), in the order animators were enabled.
//
// Every property that any clip of the controller animates is written each
// frame; a property that the playing state does not animate gets the value
// it had when the animator first bound it (its default). Disabling the
// animator leaves the pose as it is; enabling it again starts over from the
// default state with default parameters.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/animation/AnimatorStateInfo.h"

namespace engine {

class AnimationClip;
class AnimatorController;
class AnimatorOverrideController;
struct FieldInfo;

class Animator : public Component {
public:
    static void reflect(Reflector<Animator>& r);

    // --- fields --------------------------------------------------------
    Asset<AnimatorController> controller;
    float speed = 1;             // multiplies every state's speed
    bool unscaledTime = false;   // run on real time (menus shown while the game is paused)

    // --- controller ----------------------------------------------------
    std::shared_ptr<const AnimatorController> runtimeAnimatorController() const;
    void setController(const std::shared_ptr<const AnimatorController>& c);
    // Installs an override set (null: none). Its base controller, when set,
    // replaces the animator's controller.
    void setOverrideController(std::shared_ptr<AnimatorOverrideController> o);
    const std::shared_ptr<AnimatorOverrideController>& overrideController() const { return overrides_; }

    // --- parameters (unknown names and wrong types log a warning) --------
    static int StringToHash(std::string_view name);
    void SetTrigger(const std::string& name);
    void SetTrigger(int hash);
    void ResetTrigger(const std::string& name);
    void ResetTrigger(int hash);
    void SetBool(const std::string& name, bool v);
    void SetBool(int hash, bool v);
    void SetFloat(const std::string& name, float v);
    void SetFloat(int hash, float v);
    void SetInteger(const std::string& name, int v);
    void SetInteger(int hash, int v);
    bool GetBool(const std::string& name) const;
    bool GetBool(int hash) const;
    float GetFloat(const std::string& name) const;
    float GetFloat(int hash) const;
    int GetInteger(const std::string& name) const;
    int GetInteger(int hash) const;
    bool HasParameter(const std::string& name) const;

    // --- states ----------------------------------------------------------
    // Jumps to a state at once (state queries see it right away; the pose
    // follows at the next evaluation). Cancels a running crossfade.
    void Play(const std::string& state);
    void Play(const std::string& state, int layer, float normalizedTime = 0);
    void Play(int stateHash);
    void Play(int stateHash, int layer, float normalizedTime = 0);
    // Crossfades from the playing state to `state` over `seconds`.
    void CrossFade(const std::string& state, float seconds, int layer = 0, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;  // empty unless crossfading
    bool IsInTransition(int layer = 0) const;
    const std::string& currentStateName() const;
    float currentStateLength() const { return GetCurrentAnimatorStateInfo().length; }
    // Back to the default state and default parameters.
    void Rebind();

    // Advances by dt seconds (before speed) and writes the pose; the
    // animation system calls it with the frame time.
    void Evaluate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    struct Binding;  // one written property (Animator.cpp)
    struct Runtime;  // state machine and bindings (Animator.cpp)

    Animator();
    ~Animator() override;

private:
    Runtime& rt() const;
    bool bind() const;  // false without a controller
    void resetState() const;
    int param(int hash, const char* call, int type) const;
    void warnOnce(const std::string& msg) const;
    void startState(int state, float normalizedTime, float fade) const;
    float stateLength(int state) const;
    float stateSpeed(int state) const;
    AnimatorStateInfo infoOf(int state, double time) const;
    float normalizedOf(int s, double time) const;  // infoOf(s, time).normalizedTime, nothing else built
    void sampleState(int state, double time, std::vector<Vec4>& out) const;
    void collectEvents(int state, double from, double to) const;
    bool checkTransitions(double prevNormalized) const;
    void writePose() const;
    std::shared_ptr<AnimatorOverrideController> overrides_;
    std::unique_ptr<Runtime> rt_;
};

}  // namespace engine
