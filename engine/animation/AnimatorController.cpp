/*
 * Turns a controller's JSON document into an AnimatorController whose states, parameters and
 * transitions refer to each other by index, and lets Assets load such controllers by name. Loading
 * reads the document, parse copies it into plain description structs, and a builder then converts
 * these entry by entry. The order matters: states look up parameters, and transitions look up
 * both, so each list must be filled before the next is built. The first problem stops the build
 * with a message that names the spot in the document, and the caller gets null, not a partial
 * controller.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>
#include <cstdint>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/detail/ContentJson.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/RecordCodec.h"

namespace engine {

// A linear scan for an exact match, with -1 for no match. The builder also uses it on the
// half-filled list, to find duplicates and to resolve names, so it sees only the states added so
// far.
int AnimatorController::findState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}
// Compares against the hash stored in each state, which the builder sets with
// Animator::StringToHash; a caller's hash must come from the same function to match.
int AnimatorController::findStateByHash(int h) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == h) return int(i);
    return -1;
}
int AnimatorController::findParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return int(i);
    return -1;
}
// The lowest matching index wins, and -1 means no parameter has this hash.
int AnimatorController::findParameterByHash(int h) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == h) return int(i);
    return -1;
}

namespace {

// The file's shape, declared once: the record codec checks members, types
// and ranges; the steps below resolve names into indices.
// Its JSON member's destructor may allocate to free deep values: tidy takes that for a throw.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct ParameterDesc {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    // Kept as raw JSON because which values are valid depends on `type`, which is checked later in
    // ControllerBuild::parameter.
    Json defaultValue;  // null: the type's zero
    static void reflect(Reflector<ParameterDesc>& r) {
        r.field("name", &ParameterDesc::name).field("type", &ParameterDesc::type).field("default", &ParameterDesc::defaultValue);
    }
};
// Its JSON member's destructor may allocate to free deep values: tidy takes that for a throw.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct StateDesc {
    std::string name;
    Json clip;  // a clip name, or null / absent for none
    float speed = 1;
    std::string speedParameter;
    bool loop = true;
    static void reflect(Reflector<StateDesc>& r) {
        r.field("name", &StateDesc::name)
            .field("clip", &StateDesc::clip)
            .field("speed", &StateDesc::speed)
            .field("speedParameter", &StateDesc::speedParameter)
            .field("loop", &StateDesc::loop);
    }
};
struct ConditionDesc {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float value = 0;
    static void reflect(Reflector<ConditionDesc>& r) {
        r.field("parameter", &ConditionDesc::parameter).field("mode", &ConditionDesc::mode).field("value", &ConditionDesc::value);
    }
};
struct TransitionDesc {
    std::string from, to;
    std::vector<ConditionDesc> conditions;
    float exitTime = 0, duration = 0.1f, offset = 0;
    bool canTransitionToSelf = false;
    static void reflect(Reflector<TransitionDesc>& r) {
        // Each range and unit call applies to the field named just before it, so new fields must
        // not be put between a field and its range.
        r.field("from", &TransitionDesc::from)
            .field("to", &TransitionDesc::to)
            .field("conditions", &TransitionDesc::conditions)
            .field("exitTime", &TransitionDesc::exitTime)
            .range(0, 1e6)
            .unit("normalised time")
            .field("duration", &TransitionDesc::duration)
            .range(0, 1e6)
            .unit("s")
            .field("offset", &TransitionDesc::offset)
            .field("canTransitionToSelf", &TransitionDesc::canTransitionToSelf);
    }
};
struct ControllerDesc {
    std::vector<ParameterDesc> parameters;
    std::string defaultState;
    std::vector<StateDesc> states;
    std::vector<TransitionDesc> transitions;
    static void reflect(Reflector<ControllerDesc>& r) {
        r.field("parameters", &ControllerDesc::parameters)
            .field("defaultState", &ControllerDesc::defaultState)
            .field("states", &ControllerDesc::states)
            .field("transitions", &ControllerDesc::transitions);
    }
};

// Each step returns false with `error` set ("states[1].clip: ...").
struct ControllerBuild {
    // All three members are references: the document and both outputs must outlive the builder.
    // `c` is filled in place, so after a failed step it holds whatever was added before.
    const Json& doc;
    AnimatorController& c;
    std::string& error;

    // Always returns false, so a step can set the error and leave in one statement.
    bool fail(const std::string& where, const std::string& msg) {
        error = where + ": " + msg;
        return false;
    }

    // `d` holds the decoded values and `j` is the same entry in the document. Both are needed
    // because a decoded member left at its default looks the same whether the key was absent or
    // written with that value.
    bool parameter(const ParameterDesc& d, const Json& j, const std::string& where) {
        if (!j.contains("name")) return fail(where, "expected {\"name\": ..., \"type\": ...}");
        AnimatorParameter p;
        p.name = d.name;
        p.hash = Animator::StringToHash(p.name);
        p.type = d.type;
        if (!d.defaultValue.is_null()) {
            const Json& v = d.defaultValue;
            // The type test comes first in each branch, so get is called only on a value of a
            // fitting kind. The 3e38 limit lies just under the largest float, so the narrowing
            // below stays finite. For Int, 2.0 is refused because JSON stores it as a
            // floating-point number, and 3000000000 is refused because it exceeds INT32_MAX.
            bool ok = (p.type == AnimatorParameterType::Float && v.is_number() && std::isfinite(v.get<double>()) &&
                       std::fabs(v.get<double>()) < 3e38) ||
                      (p.type == AnimatorParameterType::Int && v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
                       v.get<std::int64_t>() <= INT32_MAX) ||
                      ((p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) && v.is_boolean());
            if (!ok) return fail(where + ".default", std::string("does not suit a ") + enumName(p.type) + " parameter");
            if (p.type == AnimatorParameterType::Float) p.defaultFloat = v.get<float>();
            else if (p.type == AnimatorParameterType::Int) p.defaultInt = v.get<int>();
            else p.defaultBool = v.get<bool>();
        }
        // Checked before the push, or the parameter would find itself.
        if (c.findParameter(p.name) >= 0) return fail(where, "parameter \"" + p.name + "\" appears twice");
        c.parameters.push_back(std::move(p));
        return true;
    }

    bool state(const StateDesc& d, const Json& j, const std::string& where) {
        if (!j.contains("name")) return fail(where, "expected {\"name\": ..., \"clip\": ...}");
        AnimatorState s;
        s.name = d.name;
        s.hash = Animator::StringToHash(s.name);
        // transition() reads "Any" as the any-state source before it looks up state names, so a
        // state with this name could never be the source of a transition.
        if (s.name == "Any") return fail(where + ".name", "\"Any\" is reserved for any-state transitions");
        if (c.findState(s.name) >= 0) return fail(where, "state \"" + s.name + "\" appears twice");
        if (!d.clip.is_null()) {
            if (!d.clip.is_string()) return fail(where + ".clip", "expected a clip name");
            s.clipName = d.clip.get<std::string>();
            std::string why;
            // The clip is resolved while the controller is built, so an unknown clip fails the
            // whole controller here and not at playback. The loader's own reason is preferred; the
            // generic message is used only when it gave none.
            s.clip = Assets::load<AnimationClip>(s.clipName, &why);
            if (!s.clip) return fail(where + ".clip", why.empty() ? "unknown clip \"" + s.clipName + "\"" : why);
        }
        s.speed = d.speed;
        s.loop = d.loop;
        // Tests for the key, not for an empty string: a key that is present must name a Float
        // parameter, while an absent key leaves the index at its initial value.
        if (j.contains("speedParameter")) {
            s.speedParameter = c.findParameter(d.speedParameter);
            if (s.speedParameter < 0 || c.parameters[size_t(s.speedParameter)].type != AnimatorParameterType::Float)
                return fail(where + ".speedParameter", "no Float parameter named \"" + d.speedParameter + "\"");
        }
        c.states.push_back(std::move(s));
        return true;
    }

    bool condition(const ConditionDesc& d, const Json& j, const std::string& where, AnimatorTransition& t) {
        if (!j.contains("parameter")) return fail(where, "expected {\"parameter\": name, \"mode\": ..., \"value\": ...}");
        AnimatorCondition cond;
        cond.parameter = c.findParameter(d.parameter);
        if (cond.parameter < 0) return fail(where + ".parameter", "no parameter named \"" + d.parameter + "\"");
        // The reference stays valid because no parameters are added once conditions are being
        // built.
        const AnimatorParameter& p = c.parameters[size_t(cond.parameter)];
        cond.mode = d.mode;
        bool boolish = p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger;
        // Bool takes If and IfNot, and Trigger takes If alone. Int takes every mode except those
        // two, and Float also loses Equals and NotEqual, leaving it the remaining numeric
        // comparisons.
        bool modeOk = boolish ? (cond.mode == ConditionMode::If ||
                                 (cond.mode == ConditionMode::IfNot && p.type == AnimatorParameterType::Bool))
                              : (cond.mode != ConditionMode::If && cond.mode != ConditionMode::IfNot &&
                                 !(p.type == AnimatorParameterType::Float &&
                                   (cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual)));
        if (!modeOk)
            return fail(where + ".mode", std::string("\"") + enumName(cond.mode) + "\" does not suit the " +
                                             enumName(p.type) + " parameter \"" + p.name + "\"");
        // Numeric modes compare against a threshold, so it must be written out; a missing one
        // would otherwise pass silently as 0. For Bool and Trigger a given value is ignored.
        if (!boolish) {
            if (!j.contains("value")) return fail(where + ".value", "expected a number");
            cond.threshold = d.value;
        }
        t.conditions.push_back(cond);
        return true;
    }

    bool transition(const TransitionDesc& d, const Json& j, const std::string& where, std::vector<AnimatorTransition>& anyFirst,
                    std::vector<AnimatorTransition>& rest) {
        AnimatorTransition t;
        // -1 stands for any state here, but it is also what findState returns for an unknown name,
        // so the next line must test the text again to tell the two apart.
        t.from = d.from == "Any" ? -1 : c.findState(d.from);
        if (d.from != "Any" && t.from < 0) return fail(where + ".from", "no state named \"" + d.from + "\" (or \"Any\")");
        t.to = c.findState(d.to);
        if (t.to < 0) return fail(where + ".to", "no state named \"" + d.to + "\"");
        // Indexing `j` by key is sound because the loop body runs only when conditions were
        // decoded, which means the key exists. Nested paths build up, as in
        // "transitions[2].conditions[0].mode".
        for (size_t k = 0; k < d.conditions.size(); ++k)
            if (!condition(d.conditions[k], j["conditions"][k], where + ".conditions[" + std::to_string(k) + "]", t))
                return false;
        // Presence decides, not the value: "exitTime": 0 counts as an exit time, so a transition
        // with that and no conditions is accepted, while one with neither is refused below.
        t.hasExitTime = j.contains("exitTime");
        t.exitTime = d.exitTime;
        t.duration = d.duration;
        t.offset = d.offset;
        t.canTransitionToSelf = d.canTransitionToSelf;
        if (t.conditions.empty() && !t.hasExitTime)
            return fail(where, "needs conditions or an exitTime (it would fire on every frame)");
        (t.from < 0 ? anyFirst : rest).push_back(std::move(t));
        return true;
    }

    bool run() {
        ControllerDesc d;
        if (!doc.is_object()) return fail("(root)", "expected an object with \"states\"");
        if (!RecordCodec::readAll(d, doc, error)) return false;
        for (size_t i = 0; i < d.parameters.size(); ++i)
            if (!parameter(d.parameters[i], doc["parameters"][i], "parameters[" + std::to_string(i) + "]")) return false;
        // Must come before the loop and the default state lookup: a controller needs at least one
        // state to play.
        if (d.states.empty()) return fail("states", "expected a non-empty list");
        for (size_t i = 0; i < d.states.size(); ++i)
            if (!state(d.states[i], doc["states"][i], "states[" + std::to_string(i) + "]")) return false;
        // Resolved only after all states exist, so it may name any of them. Without the key,
        // defaultState keeps the value the controller was constructed with.
        if (doc.contains("defaultState")) {
            c.defaultState = c.findState(d.defaultState);
            if (c.defaultState < 0) return fail("defaultState", "no state named \"" + d.defaultState + "\"");
        }
        std::vector<AnimatorTransition> anyFirst, rest;
        for (size_t i = 0; i < d.transitions.size(); ++i)
            if (!transition(d.transitions[i], doc["transitions"][i], "transitions[" + std::to_string(i) + "]", anyFirst, rest))
                return false;
        // Any-state transitions go to the front whatever their place in the document: A to B, Any
        // to C, B to A, Any to D is stored as Any to C, Any to D, A to B, B to A. Code that walks
        // the list in order therefore meets them first.
        c.transitions = std::move(anyFirst);
        c.transitions.insert(c.transitions.end(), rest.begin(), rest.end());
        return true;
    }
};

}  // namespace

// Needs no file, only a parsed document, but states with clips still load them through Assets. On
// failure the last reference to the partly built controller goes away on return.
std::shared_ptr<AnimatorController> AnimatorController::parse(const nlohmann::json& doc, const std::string& name,
                                                              std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    ControllerBuild b{doc, *c, error};
    return b.run() ? c : nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& name, std::string& error) {
    nlohmann::json doc;
    std::string file;
    // On a read failure `error` is passed on as the reader left it; only parse errors get the file
    // prefix below, since parse knows just the position inside the document.
    if (!detail::readContentJson("animators", name, "animator controller", doc, file, error)) return nullptr;
    std::string why;
    auto c = parse(doc, name, why);
    if (!c) error = file + ": " + why;
    return c;
}

// Call this before controllers are requested through Assets. Running the loader calls Assets::load
// again for each state that names a clip, so clip loading must be available by then too.
void AnimatorController::registerLoader() {
    Assets::registerLoader<AnimatorController>("animator", [](const std::string& n, std::string& err) {
        return AnimatorController::load(n, err);
    });
}

}  // namespace engine
