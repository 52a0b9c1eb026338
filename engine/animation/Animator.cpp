/*
 * Plays an animator controller's states on the object's hierarchy. bind() turns the curves of the
 * states' clips into one list of bindings, shared by states that write the same thing, and is
 * called lazily by the public calls, so a changed controller or override set is picked up at the
 * next one. Evaluate() then advances time, collects clip events, steps a fade or looks for a
 * transition, writes the pose and finally sends the events. Parameters, playback position and
 * bindings live in Runtime, which const queries may also change.
 */
#include "engine/animation/Animator.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/SkinnedMesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
Vec4 quatToVec(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat vecToQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }

// The type in t's chain that declares `field` (its accessors expect that
// type's `this`).
const TypeInfo* declaringType(const TypeInfo* t, std::string_view field, const FieldInfo** out) {
    // Searches from the most derived type towards the base, so the nearest declaration wins. out
    // is set only on success and points into that type's field list.
    for (; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == field) {
                *out = &f;
                return t;
            }
    return nullptr;
}

constexpr int kAnyType = -1;
}  // namespace

// One thing that clips write, shared by the curves with the same key across states. Which of the
// refs is filled depends on kind; they are looked up again at each write, as the target may be
// gone by then.
struct Animator::Binding {
    enum class Kind { Position, Rotation, Scale, BlendShape, Active, Field };
    std::string key;
    Kind kind = Kind::Position;
    Ref<Transform> transform;
    Ref<SkinnedMesh> mesh;
    int shape = -1;
    std::string shapeName;
    Ref<SceneObject> object;
    Ref<Component> component;
    const FieldInfo* field = nullptr;
    const TypeInfo* fieldOwner = nullptr;
    // The value written while the playing state's clip has no curve for this binding.
    Vec4 def{0};
    // Used by Field bindings only: the last value sent, so an unchanged curve does not write
    // again. A rebind makes new bindings and so forgets it.
    bool hasLast = false;
    Vec4 last{0};
};

namespace {

// What a float curve writes on target: its active switch, a blend shape
// weight, or a number or bool field of one of its components; bd and
// current (the value now) filled in. Empty when bound, else why not.
std::string bindFloat(const ClipCurve& c, const std::string& clip, const SceneObject& self, SceneObject& target,
                      Animator::Binding& bd, Vec4& current) {
    using Kind = Animator::Binding::Kind;
    const std::string& ft = c.floatTarget;
    if (ft == "active") {
        bd.kind = Kind::Active;
        // bd may be partly filled when a reason is returned below; bind() then throws it away.
        bd.object = &target;
        current.x = target.activeSelf() ? 1.f : 0.f;
        // An inactive animator is skipped by AnimationSystem::run, so a clip that switched its own
        // object off could not switch it on again.
        if (&target == &self) return "Animator: clip \"" + clip + "\" cannot switch the animator's own object";
        return {};
    }
    if (ft.starts_with("blendShape.")) {
        bd.kind = Kind::BlendShape;
        auto* mesh = target.GetComponent<SkinnedMesh>();
        if (!mesh) return "Animator: clip \"" + clip + "\" animates " + ft + " on \"" + c.path + "\", which has no SkinnedMesh";
        bd.mesh = mesh;
        // 11 is the length of "blendShape.".
        bd.shapeName = ft.substr(11);
        bd.shape = mesh->GetBlendShapeIndex(bd.shapeName);
        // A real shape name wins; otherwise the whole text must be a number. "3" gives index 3,
        // while "3x" leaves end on the x and is refused.
        if (bd.shape < 0) {
            char* end = nullptr;
            long idx = std::strtol(bd.shapeName.c_str(), &end, 10);
            if (end && *end == 0 && !bd.shapeName.empty() && idx >= 0) bd.shape = int(idx);
        }
        if (bd.shape < 0) return "Animator: clip \"" + clip + "\": no blend shape \"" + bd.shapeName + "\" on \"" + c.path + "\"";
        current.x = mesh->GetBlendShapeWeight(bd.shape);
        return {};
    }
    bd.kind = Kind::Field;
    auto dot = ft.find('.');
    std::string typeName = ft.substr(0, dot), fieldName = ft.substr(dot + 1);
    const TypeInfo* t = TypeRegistry::find(typeName);
    Component* comp = t ? target.GetComponent(*t) : nullptr;
    const FieldInfo* fi = nullptr;
    // The field may be declared in a base of the component's type. Its accessors need the pointer
    // that this owner's fromComponent gives.
    const TypeInfo* owner = comp ? declaringType(&comp->type(), fieldName, &fi) : nullptr;
    if (!owner) return "Animator: clip \"" + clip + "\" animates " + ft + " on \"" + c.path + "\", which has no such component field";
    nlohmann::json v;
    // Saving the field to JSON yields both its current value and its kind, so one path serves
    // number and bool fields alike.
    fi->save(owner->fromComponent(comp), v);
    if (!v.is_number() && !v.is_boolean()) return "Animator: clip \"" + clip + "\": " + ft + " is not a number or bool field";
    bd.component = comp;
    bd.field = fi;
    bd.fieldOwner = owner;
    current.x = v.is_boolean() ? (v.get<bool>() ? 1.f : 0.f) : v.get<float>();
    return {};
}

// The property a curve writes on target, as bindFloat.
std::string bindCurve(const ClipCurve& c, const std::string& clip, const SceneObject& self, SceneObject& target,
                      Animator::Binding& bd, Vec4& current) {
    using Kind = Animator::Binding::Kind;
    switch (c.property) {
        case CurveProperty::Position:
            bd.kind = Kind::Position;
            bd.transform = &target.transform();
            current = Vec4(target.transform().localPosition(), 0);
            break;
        case CurveProperty::Rotation:
        case CurveProperty::Euler:
            bd.kind = Kind::Rotation;
            bd.transform = &target.transform();
            // Euler curves bind as rotations too: their current value is kept as a quaternion, and
            // sampleState converts their samples to match.
            current = quatToVec(target.transform().localRotation());
            break;
        case CurveProperty::Scale:
            bd.kind = Kind::Scale;
            bd.transform = &target.transform();
            current = Vec4(target.transform().localScale(), 0);
            break;
        case CurveProperty::Float: return bindFloat(c, clip, self, target, bd, current);
    }
    return {};
}

}  // namespace

// What playback needs between frames. states runs parallel to the controller's states, and the
// binding list inside each runs parallel to its clip's curves.
struct Animator::Runtime {
    std::shared_ptr<const AnimatorController> ctrl;
    std::shared_ptr<AnimatorOverrideController> boundOverrides;
    uint64_t overrideVersion = 0;
    bool bound = false;
    std::vector<Binding> bindings;
    std::map<std::string, Vec4> defaults;  // first value seen per binding key, kept across rebinds
    struct StateClip {
        std::shared_ptr<AnimationClip> clip;
        std::vector<int> binding;  // per curve of clip; -1: unresolved
    };
    std::vector<StateClip> states;
    // f, i and b each have a slot for every parameter whatever its type, so one parameter index
    // fits all three.
    std::vector<float> f;
    std::vector<int> i;
    std::vector<char> b;
    // -1 means that no state has been started yet; the next Evaluate starts the default one.
    int current = -1;
    double time = 0;  // seconds into the current state (state speed applied)
    // -1 means no fade is running. While one runs, current and next both advance.
    int next = -1;
    double nextTime = 0;
    float fadeElapsed = 0, fadeDuration = 0;
    std::set<std::string> warned;
    // The raw pointer refers into the clip's event list, and the shared pointer beside it keeps
    // that clip alive until the event has been sent.
    std::vector<std::pair<const ClipEvent*, std::shared_ptr<AnimationClip>>> due;
    std::vector<Vec4> bufA, bufB;
};

Animator::Animator() : rt_(std::make_unique<Runtime>()) {}
// Defaulted here, after Runtime is complete, because destroying the Runtime needs its full
// definition.
Animator::~Animator() = default;

// Hands out a mutable Runtime from a const method, which is what lets const queries bind first.
Animator::Runtime& Animator::rt() const { return *rt_; }

// The casts pick the overloads that take a name. Methods declared here can also be called by a
// clip event on the same object.
void Animator::reflect(Reflector<Animator>& r) {
    r.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play))
        .method("SetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::SetTrigger))
        .method("ResetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::ResetTrigger))
        .method("Rebind", &Animator::Rebind);
}

// Reading the bytes as unsigned char keeps the hash the same whether char is signed or not. An
// empty name gives the start value, which as an int is -2128831035.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;  // FNV-1a, 32 bits
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return int(h);
}

// The set is kept per animator and survives rebinds, so the same text is logged once for each
// animator, even when the call recurs each frame.
void Animator::warnOnce(const std::string& msg) const {
    if (rt().warned.insert(msg).second) Log::warning(msg + " (" + path() + ")");
}

// --- controller ----------------------------------------------------------------

std::shared_ptr<const AnimatorController> Animator::runtimeAnimatorController() const {
    // The override set's own base controller takes precedence over the controller field.
    if (overrides_ && overrides_->runtimeAnimatorController()) return overrides_->runtimeAnimatorController();
    return controller.ptr;
}

// The override set gets the new controller too, since its own would otherwise win. Nothing is
// rebound here; bind() notices the changed pointer on its next call.
void Animator::setController(const std::shared_ptr<const AnimatorController>& c) {
    controller.ptr = std::const_pointer_cast<AnimatorController>(c);
    controller.name = c ? c->name : std::string();
    if (overrides_) overrides_->setRuntimeAnimatorController(c);
}

void Animator::setOverrideController(std::shared_ptr<AnimatorOverrideController> o) {
    overrides_ = std::move(o);
    // An override set without a base controller adopts this animator's; one that has its own keeps
    // it.
    if (overrides_ && !overrides_->runtimeAnimatorController() && controller.ptr)
        overrides_->setRuntimeAnimatorController(controller.ptr);
}

// Clears playback and parameters but leaves bindings and recorded defaults alone. Without a bound
// controller the parameter lists stay empty until bind() sees one.
void Animator::resetState() const {
    auto& r = rt();
    r.current = -1;
    r.next = -1;
    r.time = r.nextTime = 0;
    r.fadeElapsed = r.fadeDuration = 0;
    r.f.clear();
    r.i.clear();
    r.b.clear();
    if (!r.ctrl) return;
    // Pushes to all three lists for each parameter to keep their indices equal.
    for (auto& p : r.ctrl->parameters) {
        r.f.push_back(p.defaultFloat);
        r.i.push_back(p.defaultInt);
        r.b.push_back(p.defaultBool);
    }
}

// Returns false without a controller. Callers must check this before they touch r.ctrl or the
// parameter lists.
bool Animator::bind() const {
    auto& r = rt();
    // Every call of a frame lands here: no change since the last bind is
    // seen by comparing pointers, without copying a shared pointer.
    if (r.bound) {
        const AnimatorController* mine = overrides_ && overrides_->runtimeAnimatorController()
                                             ? overrides_->runtimeAnimatorController().get()
                                             : controller.ptr.get();
        if (mine == r.ctrl.get() && overrides_ == r.boundOverrides && (!overrides_ || overrides_->version() == r.overrideVersion))
            return true;
    }
    auto ctrl = runtimeAnimatorController();
    if (!ctrl) {
        r.ctrl.reset();
        r.bound = false;
        return false;
    }
    // Both comparisons need the old values, so they come before the lines that overwrite them.
    bool newController = ctrl != r.ctrl;
    bool newOverrides = overrides_ != r.boundOverrides || (overrides_ && overrides_->version() != r.overrideVersion);
    if (r.bound && !newController && !newOverrides) return true;
    r.ctrl = ctrl;
    r.boundOverrides = overrides_;
    r.overrideVersion = overrides_ ? overrides_->version() : 0;
    // A new state machine starts over; a new override set keeps the state playing.
    if (newController || (!r.bound && r.f.size() != ctrl->parameters.size())) resetState();
    r.bound = true;
    r.bindings.clear();
    r.states.assign(ctrl->states.size(), {});
    // Remembers failures as -1 as well, so a target that could not be bound is looked up and
    // reported once, not again for each state that animates it.
    std::map<std::string, int> byKey;
    SceneObject& self = gameObject();
    for (size_t s = 0; s < ctrl->states.size(); ++s) {
        const auto& st = ctrl->states[s];
        auto clip = overrides_ ? overrides_->resolve(st.clipName, st.clip) : st.clip;
        r.states[s].clip = clip;
        // A state without a clip keeps an empty binding list, and sampling it gives the defaults.
        if (!clip) continue;
        for (const auto& c : clip->curves) {
            // From here each curve adds exactly one entry to the state's binding list on every
            // path, which keeps that list in step with the clip's curves.
            std::string key = AnimationClip::bindingKey(c);
            auto found = byKey.find(key);
            if (found != byKey.end()) {
                r.states[s].binding.push_back(found->second);
                continue;
            }
            SceneObject* target = c.path.empty() ? &self : self.Find(c.path);
            if (!target) {
                warnOnce("Animator: clip \"" + clip->name + "\" animates \"" + c.path + "\", which is not below this object");
                byKey[key] = -1;
                r.states[s].binding.push_back(-1);
                continue;
            }
            Binding bd;
            bd.key = key;
            Vec4 current(0);
            std::string why = bindCurve(c, clip->name, self, *target, bd, current);
            if (!why.empty()) {
                warnOnce(why);
                byKey[key] = -1;
                r.states[s].binding.push_back(-1);
                continue;
            }
            // Only the first value seen for a key is recorded. If a rebind in mid-play read the
            // target again, it would take the animated pose for the resting one.
            auto d = r.defaults.find(key);
            if (d == r.defaults.end()) d = r.defaults.emplace(key, current).first;
            bd.def = d->second;
            int index = int(r.bindings.size());
            r.bindings.push_back(std::move(bd));
            byKey[key] = index;
            r.states[s].binding.push_back(index);
        }
    }
    return true;
}

// Clearing ctrl makes bind() see a new controller and reset the state. The recorded defaults stay,
// so the resting pose is not replaced by the current one.
void Animator::Rebind() {
    auto& r = rt();
    r.bound = false;
    r.ctrl.reset();  // forces a fresh start: default state, default parameters
    bind();
}

// --- parameters ------------------------------------------------------------------

int Animator::param(int hash, const char* call, int type) const {
    // Shared front of the parameter calls: binds, finds the index and checks the type. It returns
    // -1 after a single warning, and callers then do nothing or return a zero value.
    if (!bind()) {
        warnOnce(std::string("Animator.") + call + ": no controller");
        return -1;
    }
    auto& r = rt();
    int p = r.ctrl->findParameterByHash(hash);
    if (p < 0) {
        warnOnce(std::string("Animator.") + call + ": controller \"" + r.ctrl->name + "\" has no such parameter (hash " +
                 std::to_string(hash) + ")");
        return -1;
    }
    auto pt = r.ctrl->parameters[size_t(p)].type;
    if (type != kAnyType && int(pt) != type) {
        warnOnce(std::string("Animator.") + call + ": parameter \"" + r.ctrl->parameters[size_t(p)].name + "\" is a " +
                 enumName(pt) + " parameter");
        return -1;
    }
    return p;
}

void Animator::SetTrigger(int hash) {
    // The trigger stays set until a transition that tests it is taken or ResetTrigger clears it.
    int p = param(hash, "SetTrigger", int(AnimatorParameterType::Trigger));
    if (p >= 0) rt().b[size_t(p)] = 1;
}
void Animator::ResetTrigger(int hash) {
    int p = param(hash, "ResetTrigger", int(AnimatorParameterType::Trigger));
    if (p >= 0) rt().b[size_t(p)] = 0;
}
void Animator::SetBool(int hash, bool v) {
    int p = param(hash, "SetBool", int(AnimatorParameterType::Bool));
    if (p >= 0) rt().b[size_t(p)] = v;
}
void Animator::SetFloat(int hash, float v) {
    int p = param(hash, "SetFloat", int(AnimatorParameterType::Float));
    if (p >= 0) rt().f[size_t(p)] = v;
}
void Animator::SetInteger(int hash, int v) {
    int p = param(hash, "SetInteger", int(AnimatorParameterType::Int));
    if (p >= 0) rt().i[size_t(p)] = v;
}
bool Animator::GetBool(int hash) const {
    // Accepts other types so that a trigger can be read as well as a bool.
    int p = param(hash, "GetBool", kAnyType);
    return p >= 0 && rt().b[size_t(p)];
}
float Animator::GetFloat(int hash) const {
    int p = param(hash, "GetFloat", int(AnimatorParameterType::Float));
    return p >= 0 ? rt().f[size_t(p)] : 0.f;
}
int Animator::GetInteger(int hash) const {
    int p = param(hash, "GetInteger", int(AnimatorParameterType::Int));
    return p >= 0 ? rt().i[size_t(p)] : 0;
}

// The lookup by name is there for a warning that can quote the name, as the hash version knows
// only the number. Without a controller the check is passed over and the hash version reports
// that.
void Animator::SetTrigger(const std::string& name) {
    if (bind() && rt().ctrl->findParameter(name) < 0)
        return warnOnce("Animator.SetTrigger: controller \"" + rt().ctrl->name + "\" has no parameter \"" + name + "\"");
    SetTrigger(StringToHash(name));
}
void Animator::ResetTrigger(const std::string& name) {
    if (bind() && rt().ctrl->findParameter(name) < 0)
        return warnOnce("Animator.ResetTrigger: controller \"" + rt().ctrl->name + "\" has no parameter \"" + name + "\"");
    ResetTrigger(StringToHash(name));
}
void Animator::SetBool(const std::string& name, bool v) {
    if (bind() && rt().ctrl->findParameter(name) < 0)
        return warnOnce("Animator.SetBool: controller \"" + rt().ctrl->name + "\" has no parameter \"" + name + "\"");
    SetBool(StringToHash(name), v);
}
void Animator::SetFloat(const std::string& name, float v) {
    if (bind() && rt().ctrl->findParameter(name) < 0)
        return warnOnce("Animator.SetFloat: controller \"" + rt().ctrl->name + "\" has no parameter \"" + name + "\"");
    SetFloat(StringToHash(name), v);
}
void Animator::SetInteger(const std::string& name, int v) {
    if (bind() && rt().ctrl->findParameter(name) < 0)
        return warnOnce("Animator.SetInteger: controller \"" + rt().ctrl->name + "\" has no parameter \"" + name + "\"");
    SetInteger(StringToHash(name), v);
}
// The getters go straight to the hash, so an unknown name is reported by its hash.
bool Animator::GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
float Animator::GetFloat(const std::string& name) const { return GetFloat(StringToHash(name)); }
int Animator::GetInteger(const std::string& name) const { return GetInteger(StringToHash(name)); }
// Gives false without a warning, both for an unknown name and when there is no controller.
bool Animator::HasParameter(const std::string& name) const { return bind() && rt().ctrl->findParameter(name) >= 0; }

// --- states ----------------------------------------------------------------------

float Animator::stateLength(int s) const {
    auto& r = rt();
    // An index out of range has length 0, which is why callers test the length before they divide
    // by it.
    if (s < 0 || size_t(s) >= r.states.size()) return 0;
    const auto& clip = r.states[size_t(s)].clip;
    return clip ? clip->length : 1.f;  // an empty state lasts one second
}

// s must be a valid state index. A speed parameter multiplies the state's own speed: 2 with a
// parameter at 0.5 gives 1. The result may be negative and then plays backwards.
float Animator::stateSpeed(int s) const {
    auto& r = rt();
    const auto& st = r.ctrl->states[size_t(s)];
    float sp = st.speed;
    if (st.speedParameter >= 0) sp *= r.f[size_t(st.speedParameter)];
    return sp;
}

AnimatorStateInfo Animator::infoOf(int s, double time) const {
    AnimatorStateInfo info;
    auto& r = rt();
    if (!r.ctrl || s < 0) return info;
    const auto& st = r.ctrl->states[size_t(s)];
    float len = stateLength(s);
    float sp = stateSpeed(s);
    info.name = st.name;
    info.shortNameHash = st.hash;
    info.speed = sp;
    info.loop = st.loop;
    // Playing time, not clip time: a 1.2 s clip at speed -2 lasts 0.6 s. At speed 0 it would not
    // end, hence infinity.
    info.length = sp != 0 ? len / std::fabs(sp) : std::numeric_limits<float>::infinity();
    // Not wrapped for loops: 3 s into a 1.2 s clip gives 2.5, two full passes and a half.
    info.normalizedTime = len > 0 ? float(time / len) : 0.f;
    return info;
}

// Same value as infoOf's normalizedTime, without filling in the rest of the info on each frame.
float Animator::normalizedOf(int s, double time) const {
    if (!rt().ctrl || s < 0) return AnimatorStateInfo{}.normalizedTime;
    float len = stateLength(s);
    return len > 0 ? float(time / len) : 0.f;
}

void Animator::startState(int s, float normalizedTime, float fade) const {
    auto& r = rt();
    // The start is given as a share of the state's length: 0.5 of a 1.2 s clip starts at 0.6 s.
    double t = double(normalizedTime) * stateLength(s);
    // A fade needs a state to come from; without one, or with no duration, the switch is immediate
    // and ends a running fade. Starting a fade during another replaces its target and begins again
    // from the current state.
    if (fade > 0 && r.current >= 0) {
        r.next = s;
        r.nextTime = t;
        r.fadeElapsed = 0;
        r.fadeDuration = fade;
    } else {
        r.current = s;
        r.time = t;
        r.next = -1;
        r.fadeElapsed = r.fadeDuration = 0;
    }
}

void Animator::Play(const std::string& state) { Play(state, 0, 0); }
void Animator::Play(int stateHash) { Play(stateHash, 0, 0); }

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    if (!bind()) return warnOnce("Animator.Play(\"" + state + "\"): no controller");
    if (rt().ctrl->findState(state) < 0)
        return warnOnce("Animator.Play: controller \"" + rt().ctrl->name + "\" has no state \"" + state + "\"");
    // The name is known to exist at this point; the hash version does the starting.
    Play(StringToHash(state), layer, normalizedTime);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    // Another layer number brings a warning but does not stop the call.
    if (layer != 0) warnOnce("Animator.Play: only layer 0 exists; playing on it");
    if (!bind()) return warnOnce("Animator.Play: no controller");
    int s = rt().ctrl->findStateByHash(stateHash);
    if (s < 0) return warnOnce("Animator.Play: no state with hash " + std::to_string(stateHash));
    startState(s, normalizedTime, 0);
}

void Animator::CrossFade(const std::string& state, float seconds, int layer, float normalizedTime) {
    if (layer != 0) warnOnce("Animator.CrossFade: only layer 0 exists; fading on it");
    if (!bind()) return warnOnce("Animator.CrossFade(\"" + state + "\"): no controller");
    int s = rt().ctrl->findState(state);
    if (s < 0) return warnOnce("Animator.CrossFade: controller \"" + rt().ctrl->name + "\" has no state \"" + state + "\"");
    // Before the first Evaluate nothing plays yet. Starting the default state gives the fade a
    // pose to come from; otherwise startState would cut straight to the target.
    if (rt().current < 0) startState(rt().ctrl->defaultState, 0, 0);
    startState(s, normalizedTime, seconds);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer != 0) warnOnce("Animator.GetCurrentAnimatorStateInfo: only layer 0 exists");
    if (!bind()) return {};
    auto& r = rt();
    // Reports the default state at time 0 without starting it, so a query does not alter playback.
    if (r.current < 0) return infoOf(r.ctrl->defaultState, 0);
    return infoOf(r.current, r.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer != 0) warnOnce("Animator.GetNextAnimatorStateInfo: only layer 0 exists");
    if (!bind() || rt().next < 0) return {};
    return infoOf(rt().next, rt().nextTime);
}

bool Animator::IsInTransition(int) const { return bind() && rt().next >= 0; }

const std::string& Animator::currentStateName() const {
    // Static because the method returns a reference, which must still be valid after the call.
    static const std::string none;
    if (!bind()) return none;
    auto& r = rt();
    int s = r.current >= 0 ? r.current : r.ctrl->defaultState;
    return r.ctrl->states[size_t(s)].name;
}

// --- evaluation ----------------------------------------------------------------

void Animator::collectEvents(int s, double from, double to) const {
    // Gathers the events in the interval after from, up to and including to. Leaving out the start
    // keeps an event on a frame boundary from firing twice; time 0 is the exception, as no earlier
    // interval could contain it.
    auto& r = rt();
    const auto& clip = r.states[size_t(s)].clip;
    // Time that stands still or runs backwards fires nothing.
    if (!clip || clip->events.empty() || !(to > from)) return;
    const double len = clip->length;
    const bool loop = r.ctrl->states[size_t(s)].loop;
    if (!loop) {
        // Time runs on past the end of a state that does not loop, so events already passed lie
        // before from and do not fire again.
        for (auto& e : clip->events)
            if ((e.time > from || (from == 0 && e.time == 0)) && e.time <= to) r.due.emplace_back(&e, clip);
        return;
    }
    // Looping: every pass crossed this frame, at most a few (a huge step skips the rest).
    long firstPass = long(std::floor(from / len)), lastPass = long(std::floor(to / len));
    // At most five passes are scanned. With a 1 s clip, a step from 0.9 to 10.2 covers passes 0 to
    // 10, and this starts at pass 6.
    if (lastPass - firstPass > 4) firstPass = lastPass - 4;
    for (long k = firstPass; k <= lastPass; ++k)
        for (auto& e : clip->events) {
            // Event time on the unwrapped timeline: in pass 2 of a 1.2 s clip, an event at 0.5
            // lies at 2.9.
            double t = k * len + e.time;
            if ((t > from || (from == 0 && t == 0)) && t <= to) r.due.emplace_back(&e, clip);
        }
}

void Animator::sampleState(int s, double time, std::vector<Vec4>& out) const {
    auto& r = rt();
    out.resize(r.bindings.size());
    // Starting from the defaults means that a binding this state does not animate returns to its
    // resting value, and nothing of the last frame stays in the buffer.
    for (size_t k = 0; k < r.bindings.size(); ++k) out[k] = r.bindings[k].def;
    const auto& sc = r.states[size_t(s)];
    if (!sc.clip) return;
    double len = sc.clip->length;
    // Looping wraps, so a time of exactly one length is the start again; otherwise the first or
    // last pose is held.
    double t = r.ctrl->states[size_t(s)].loop ? std::fmod(time, len) : std::clamp(time, 0.0, len);
    // fmod keeps the sign: -0.3 in a 1.2 s clip stays -0.3 and becomes 0.9 here, which makes loops
    // work backwards.
    if (t < 0) t += len;
    for (size_t c = 0; c < sc.clip->curves.size() && c < sc.binding.size(); ++c) {
        int b = sc.binding[c];
        if (b < 0) continue;
        const auto& curve = sc.clip->curves[c];
        Vec4 v = AnimationClip::sample(curve, float(t));
        // Interpolation has been done in degrees by now. Converting the result lets Euler and
        // Rotation curves share a binding and blend with each other.
        if (curve.property == CurveProperty::Euler) v = quatToVec(Mathf::Euler(Vec3(v)));
        out[size_t(b)] = v;
    }
}

// Takes the first transition in list order that fits, so the order is the priority. prevNormalized
// must come from before this frame's advance, or an exit time crossed in this frame would be
// missed.
bool Animator::checkTransitions(double prevNormalized) const {
    auto& r = rt();
    const auto& ctrl = *r.ctrl;
    const double now = normalizedOf(r.current, r.time);
    for (const auto& t : ctrl.transitions) {
        // A negative from matches whatever state is playing; the next test then keeps it from
        // restarting its own target unless that is permitted.
        if (t.from >= 0 && t.from != r.current) continue;
        if (t.from < 0 && t.to == r.current && !t.canTransitionToSelf) continue;
        if (t.hasExitTime) {
            bool loopPass = ctrl.states[size_t(r.current)].loop && t.exitTime < 1;
            // In a loop, an exit time below 1 counts once per pass, when it is crossed. For 0.75,
            // going from 1.7 to 1.8 takes floor(0.95) = 0 to floor(1.05) = 1 and passes. Otherwise
            // the state must merely have reached the exit time.
            bool ok = loopPass ? std::floor(now - t.exitTime) > std::floor(prevNormalized - t.exitTime)
                               : now >= t.exitTime;
            if (!ok) continue;
        }
        // The conditions must all hold; a transition without conditions passes here on its exit
        // time alone.
        bool pass = true;
        for (const auto& c : t.conditions) {
            size_t p = size_t(c.parameter);
            switch (ctrl.parameters[p].type) {
            case AnimatorParameterType::Trigger:
            case AnimatorParameterType::Bool:
                pass = c.mode == ConditionMode::If ? r.b[p] != 0 : r.b[p] == 0;
                break;
            case AnimatorParameterType::Int:
                switch (c.mode) {
                case ConditionMode::Greater: pass = float(r.i[p]) > c.threshold; break;
                case ConditionMode::Less: pass = float(r.i[p]) < c.threshold; break;
                // The threshold is a float, so it is rounded to the nearest whole number before
                // the comparison.
                case ConditionMode::Equals: pass = r.i[p] == int(std::lround(c.threshold)); break;
                case ConditionMode::NotEqual: pass = r.i[p] != int(std::lround(c.threshold)); break;
                // Modes that make no sense for an integer fail the condition.
                default: pass = false;
                }
                break;
            case AnimatorParameterType::Float:
                pass = c.mode == ConditionMode::Greater ? r.f[p] > c.threshold : r.f[p] < c.threshold;
                break;
            }
            if (!pass) break;
        }
        if (!pass) continue;
        // Triggers are used up only when the transition is taken, so one set early waits for the
        // exit time.
        for (const auto& c : t.conditions)
            if (ctrl.parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger) r.b[size_t(c.parameter)] = 0;
        startState(t.to, t.offset, t.duration);
        return true;  // one transition per frame
    }
    return false;
}

// Needs a current state, which Evaluate ensures. Both states are sampled into buffers with one
// slot per binding, so they can be blended index by index.
void Animator::writePose() const {
    auto& r = rt();
    sampleState(r.current, r.time, r.bufA);
    float w = 0;
    if (r.next >= 0) {
        sampleState(r.next, r.nextTime, r.bufB);
        // Weight of the next state: 0.05 s into a 0.2 s fade gives 0.25.
        w = r.fadeDuration > 0 ? std::clamp(r.fadeElapsed / r.fadeDuration, 0.f, 1.f) : 1.f;
    }
    for (size_t k = 0; k < r.bindings.size(); ++k) {
        auto& bd = r.bindings[k];
        Vec4 v = r.bufA[k];
        if (w > 0) {
            if (bd.kind == Binding::Kind::Rotation) {
                Quat a = vecToQuat(v), b = vecToQuat(r.bufB[k]);
                if (glm::dot(a, b) < 0) b = -b;
                v = quatToVec(glm::slerp(a, b, w));
            } else {
                // Switches blend as numbers as well: fading from 0 to 1, an object turns on once
                // the weight is above 0.5.
                v = v + (r.bufB[k] - v) * w;
            }
        }
        switch (bd.kind) {
        // Unchanged values are not written: a write marks the hierarchy dirty
        // for physics and rendering.
        case Binding::Kind::Position:
            if (auto* t = bd.transform.get(); t && t->localPosition() != Vec3(v)) t->setLocalPosition(Vec3(v));
            break;
        case Binding::Kind::Rotation:
            if (auto* t = bd.transform.get()) {
                // Interpolated quaternions may drift from unit length, above all where close keys
                // are mixed linearly.
                Quat q = glm::normalize(vecToQuat(v));
                if (t->localRotation() != q) t->setLocalRotation(q);
            }
            break;
        case Binding::Kind::Scale:
            if (auto* t = bd.transform.get(); t && t->localScale() != Vec3(v)) t->setLocalScale(Vec3(v));
            break;
        case Binding::Kind::BlendShape:
            if (auto* m = bd.mesh.get())
                if (m->GetBlendShapeWeight(bd.shape) != v.x) m->SetBlendShapeWeight(bd.shape, v.x);
            break;
        case Binding::Kind::Active:
            if (auto* o = bd.object.get())
                if (o->activeSelf() != (v.x > 0.5f)) o->SetActive(v.x > 0.5f);
            break;
        case Binding::Kind::Field: {
            Component* c = bd.component.get();
            // Compared with the last value sent, not with the field itself, so what other code
            // puts in the field stays until the curve's value changes.
            if (!c || (bd.hasLast && bd.last.x == v.x)) break;
            nlohmann::json cur;
            // Read back to learn which JSON kind the field uses, so that the value is sent as a
            // bool, a whole number or a float. A curve at 2.6 writes 3 to an integer field.
            bd.field->save(bd.fieldOwner->fromComponent(c), cur);
            nlohmann::json j;
            if (cur.is_boolean()) j = v.x > 0.5f;
            else if (cur.is_number_integer()) j = long(std::lround(v.x));
            else j = v.x;
            LoadContext ctx;
            ctx.component = c->type().name;
            ctx.field = bd.field->name;
            std::string failure;
            // Catches the load error in a local string so that it can be reported once, with the
            // binding's key.
            ctx.onError = [&failure](const LoadContext&, const std::string& m) { failure = m; };
            bd.field->load(bd.fieldOwner->fromComponent(c), j, ctx);
            if (!failure.empty()) warnOnce("Animator: cannot write " + bd.key + ": " + failure);
            // Noted even after a failed write, so the same value is not tried again in each frame.
            bd.hasLast = true;
            bd.last = v;
            break;
        }
        }
    }
}

// One step of playback. dt may be zero or, through speed, negative. The order matters: events are
// collected from the old and new times before a transition or the end of a fade replaces them.
void Animator::Evaluate(float dt) {
    if (!bind()) {
        // An animator with no controller named is simply idle; the warning is for a name that gave
        // no controller.
        if (!controller.name.empty()) warnOnce("Animator: controller \"" + controller.name + "\" did not load");
        return;
    }
    auto& r = rt();
    if (r.current < 0) startState(r.ctrl->defaultState, 0, 0);
    dt *= speed;
    r.due.clear();
    const double prevNorm = normalizedOf(r.current, r.time);
    const double before = r.time;
    r.time += double(dt) * stateSpeed(r.current);
    // Played backwards, a state that does not loop stops at its start. The far end is left open,
    // so normalized time can go past 1 and reach an exit time beyond it.
    if (!r.ctrl->states[size_t(r.current)].loop) r.time = std::max(r.time, 0.0);
    collectEvents(r.current, before, r.time);
    if (r.next >= 0) {
        double nb = r.nextTime;
        r.nextTime += double(dt) * stateSpeed(r.next);
        collectEvents(r.next, nb, r.nextTime);
        // The absolute value lets a fade finish when playing backwards; at speed 0 it stands
        // still.
        r.fadeElapsed += std::fabs(dt);
        if (r.fadeElapsed >= r.fadeDuration) {
            // The fade is complete: the target becomes the current state and keeps the time it has
            // reached, so the pose does not jump.
            r.current = r.next;
            r.time = r.nextTime;
            r.next = -1;
            r.fadeElapsed = r.fadeDuration = 0;
        }
    } else {
        // Looked at only when no fade was running, so a transition is not interrupted by another.
        // A state entered here is already part of the pose written below.
        checkTransitions(prevNorm);
    }
    writePose();
    if (r.due.empty()) return;
    // Events run last: a handler may disable or rebind this animator.
    auto due = std::move(r.due);
    // A vector that has been moved from has no promised content, so it is cleared for reuse.
    // Working on the local list keeps the walk intact if a handler causes r.due to change.
    r.due.clear();
    SceneObject& obj = gameObject();
    for (auto& [e, clipKeepAlive] : due) {
        bool handled = false;
        // The pointers are copied first because a handler may change the object's component list
        // during the walk.
        std::vector<Component*> comps;
        for (auto& c : obj.components()) comps.push_back(c.get());
        for (Component* c : comps)
            if (c->type().findMethod(e->function)) {
                c->SendMessage(e->function, e->argument);
                handled = true;
            }
        if (!handled)
            warnOnce("Animator: clip \"" + clipKeepAlive->name + "\" calls " + e->function +
                     ", which no component here declares");
    }
}

// --- lifecycle -------------------------------------------------------------------

void Animator::OnEnable() {
    // Enabling starts over from the default state with default parameters.
    resetState();
    // A second add of the same animator has no effect, as the system checks for duplicates.
    engine().service<AnimationSystem>().add(this);
}

void Animator::OnDisable() {
    // Uses findService and tests the result, so disabling also works when the engine has no
    // animation system.
    if (auto* s = engine().findService<AnimationSystem>()) s->remove(this);
}

void Animator::OnDestroy() {
    // Repeats the removal done on disable; removing an animator that is not in the list does
    // nothing.
    if (auto* s = engine().findService<AnimationSystem>()) s->remove(this);
}

}  // namespace engine
