#include "engine/animation/AnimatorController.h"

#include <set>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/detail/ContentJson.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"

namespace engine {

int AnimatorController::findState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}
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
int AnimatorController::findParameterByHash(int h) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == h) return int(i);
    return -1;
}

namespace {

bool checkKeys(const nlohmann::json& j, std::initializer_list<const char*> allowed, const std::string& where,
               std::string& error) {
    for (auto& [k, v] : j.items()) {
        bool ok = k == "comment";
        for (const char* a : allowed) ok = ok || k == a;
        if (!ok) {
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
            error = (where.empty() ? "" : where + ": ") + "unknown entry \"" + k + "\" (expected " + list + ")";
            return false;
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::parse(const nlohmann::json& doc, const std::string& name,
                                                              std::string& error) {
    if (!doc.is_object()) {
        error = "expected an object with \"states\"";
        return nullptr;
    }
    if (!checkKeys(doc, {"parameters", "defaultState", "states", "transitions"}, "", error)) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    c->name = name;

    const auto params = doc.value("parameters", nlohmann::json::array());
    if (!params.is_array()) {
        error = "parameters: expected a list";
        return nullptr;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const auto& pj = params[i];
        std::string where = "parameters[" + std::to_string(i) + "]";
        if (!pj.is_object() || !pj.contains("name") || !pj["name"].is_string()) {
            error = where + ": expected {\"name\": ..., \"type\": ...}";
            return nullptr;
        }
        if (!checkKeys(pj, {"name", "type", "default"}, where, error)) return nullptr;
        AnimatorParameter p;
        p.name = pj["name"].get<std::string>();
        p.hash = Animator::StringToHash(p.name);
        std::string type = pj.value("type", std::string("Float"));
        auto t = enumParse<AnimatorParameterType>(type);
        if (!t) {
            error = where + ".type: unknown \"" + type + "\" (expected Float, Int, Bool or Trigger)";
            return nullptr;
        }
        p.type = *t;
        if (pj.contains("default")) {
            const auto& d = pj["default"];
            bool ok = (p.type == AnimatorParameterType::Float && d.is_number()) ||
                      (p.type == AnimatorParameterType::Int && d.is_number_integer()) ||
                      ((p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) &&
                       d.is_boolean());
            if (!ok) {
                error = where + ".default: does not suit a " + type + " parameter";
                return nullptr;
            }
            if (p.type == AnimatorParameterType::Float) p.defaultFloat = d.get<float>();
            else if (p.type == AnimatorParameterType::Int) p.defaultInt = d.get<int>();
            else p.defaultBool = d.get<bool>();
        }
        if (c->findParameter(p.name) >= 0) {
            error = where + ": parameter \"" + p.name + "\" appears twice";
            return nullptr;
        }
        c->parameters.push_back(std::move(p));
    }

    const auto states = doc.value("states", nlohmann::json::array());
    if (!states.is_array() || states.empty()) {
        error = "states: expected a non-empty list";
        return nullptr;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        const auto& sj = states[i];
        std::string where = "states[" + std::to_string(i) + "]";
        if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
            error = where + ": expected {\"name\": ..., \"clip\": ...}";
            return nullptr;
        }
        if (!checkKeys(sj, {"name", "clip", "speed", "speedParameter", "loop"}, where, error)) return nullptr;
        AnimatorState s;
        s.name = sj["name"].get<std::string>();
        s.hash = Animator::StringToHash(s.name);
        if (s.name == "Any") {
            error = where + ".name: \"Any\" is reserved for any-state transitions";
            return nullptr;
        }
        if (c->findState(s.name) >= 0) {
            error = where + ": state \"" + s.name + "\" appears twice";
            return nullptr;
        }
        if (sj.contains("clip") && !sj["clip"].is_null()) {
            if (!sj["clip"].is_string()) {
                error = where + ".clip: expected a clip name";
                return nullptr;
            }
            s.clipName = sj["clip"].get<std::string>();
            std::string why;
            s.clip = Assets::load<AnimationClip>(s.clipName, &why);
            if (!s.clip) {
                error = where + ".clip: " + (why.empty() ? "unknown clip \"" + s.clipName + "\"" : why);
                return nullptr;
            }
        }
        if (sj.contains("speed")) {
            if (!sj["speed"].is_number()) {
                error = where + ".speed: expected a number";
                return nullptr;
            }
            s.speed = sj["speed"].get<float>();
        }
        if (sj.contains("loop")) {
            if (!sj["loop"].is_boolean()) {
                error = where + ".loop: expected true or false";
                return nullptr;
            }
            s.loop = sj["loop"].get<bool>();
        }
        if (sj.contains("speedParameter")) {
            std::string pn = sj["speedParameter"].is_string() ? sj["speedParameter"].get<std::string>() : "";
            s.speedParameter = c->findParameter(pn);
            if (s.speedParameter < 0 || c->parameters[size_t(s.speedParameter)].type != AnimatorParameterType::Float) {
                error = where + ".speedParameter: no Float parameter named " + sj["speedParameter"].dump();
                return nullptr;
            }
        }
        c->states.push_back(std::move(s));
    }

    if (doc.contains("defaultState")) {
        std::string ds = doc["defaultState"].is_string() ? doc["defaultState"].get<std::string>() : "";
        c->defaultState = c->findState(ds);
        if (c->defaultState < 0) {
            error = "defaultState: no state named " + doc["defaultState"].dump();
            return nullptr;
        }
    }

    const auto transitions = doc.value("transitions", nlohmann::json::array());
    if (!transitions.is_array()) {
        error = "transitions: expected a list";
        return nullptr;
    }
    std::vector<AnimatorTransition> anyFirst, rest;
    for (size_t i = 0; i < transitions.size(); ++i) {
        const auto& tj = transitions[i];
        std::string where = "transitions[" + std::to_string(i) + "]";
        if (!tj.is_object()) {
            error = where + ": expected an object";
            return nullptr;
        }
        if (!checkKeys(tj, {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"},
                       where, error))
            return nullptr;
        AnimatorTransition t;
        std::string from = tj.value("from", std::string());
        if (from == "Any") t.from = -1;
        else {
            t.from = c->findState(from);
            if (t.from < 0) {
                error = where + ".from: no state named \"" + from + "\" (or \"Any\")";
                return nullptr;
            }
        }
        std::string to = tj.value("to", std::string());
        t.to = c->findState(to);
        if (t.to < 0) {
            error = where + ".to: no state named \"" + to + "\"";
            return nullptr;
        }
        const auto conds = tj.value("conditions", nlohmann::json::array());
        if (!conds.is_array()) {
            error = where + ".conditions: expected a list";
            return nullptr;
        }
        for (size_t k = 0; k < conds.size(); ++k) {
            const auto& cj = conds[k];
            std::string cw = where + ".conditions[" + std::to_string(k) + "]";
            if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string()) {
                error = cw + ": expected {\"parameter\": name, \"mode\": ..., \"value\": ...}";
                return nullptr;
            }
            if (!checkKeys(cj, {"parameter", "mode", "value"}, cw, error)) return nullptr;
            AnimatorCondition cond;
            cond.parameter = c->findParameter(cj["parameter"].get<std::string>());
            if (cond.parameter < 0) {
                error = cw + ".parameter: no parameter named " + cj["parameter"].dump();
                return nullptr;
            }
            auto type = c->parameters[size_t(cond.parameter)].type;
            std::string mode = cj.value("mode", std::string("If"));
            auto m = enumParse<ConditionMode>(mode);
            if (!m) {
                error = cw + ".mode: unknown \"" + mode + "\" (expected If, IfNot, Greater, Less, Equals, NotEqual)";
                return nullptr;
            }
            cond.mode = *m;
            bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            bool modeOk = boolish ? (cond.mode == ConditionMode::If || (cond.mode == ConditionMode::IfNot &&
                                                                        type == AnimatorParameterType::Bool))
                                  : (cond.mode != ConditionMode::If && cond.mode != ConditionMode::IfNot &&
                                     !(type == AnimatorParameterType::Float &&
                                       (cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual)));
            if (!modeOk) {
                error = cw + ".mode: \"" + mode + "\" does not suit the " +
                        enumName(type) + " parameter \"" + c->parameters[size_t(cond.parameter)].name + "\"";
                return nullptr;
            }
            if (!boolish) {
                if (!cj.contains("value") || !cj["value"].is_number()) {
                    error = cw + ".value: expected a number";
                    return nullptr;
                }
                cond.threshold = cj["value"].get<float>();
            }
            t.conditions.push_back(cond);
        }
        if (tj.contains("exitTime")) {
            if (!tj["exitTime"].is_number() || tj["exitTime"].get<float>() < 0) {
                error = where + ".exitTime: expected a normalised time >= 0";
                return nullptr;
            }
            t.hasExitTime = true;
            t.exitTime = tj["exitTime"].get<float>();
        }
        if (tj.contains("duration")) {
            if (!tj["duration"].is_number() || tj["duration"].get<float>() < 0) {
                error = where + ".duration: expected seconds >= 0";
                return nullptr;
            }
            t.duration = tj["duration"].get<float>();
        }
        if (tj.contains("offset")) {
            if (!tj["offset"].is_number()) {
                error = where + ".offset: expected a normalised time";
                return nullptr;
            }
            t.offset = tj["offset"].get<float>();
        }
        if (tj.contains("canTransitionToSelf")) {
            if (!tj["canTransitionToSelf"].is_boolean()) {
                error = where + ".canTransitionToSelf: expected true or false";
                return nullptr;
            }
            t.canTransitionToSelf = tj["canTransitionToSelf"].get<bool>();
        }
        if (t.conditions.empty() && !t.hasExitTime) {
            error = where + ": needs conditions or an exitTime (it would fire on every frame)";
            return nullptr;
        }
        (t.from < 0 ? anyFirst : rest).push_back(std::move(t));
    }
    c->transitions = std::move(anyFirst);
    c->transitions.insert(c->transitions.end(), rest.begin(), rest.end());
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& name, std::string& error) {
    nlohmann::json doc;
    std::string file;
    if (!detail::readContentJson("animators", name, "animator controller", doc, file, error)) return nullptr;
    std::string why;
    auto c = parse(doc, name, why);
    if (!c) error = file + ": " + why;
    return c;
}

namespace {
const bool kRegistered = [] {
    Assets::registerLoader<AnimatorController>("animator", [](const std::string& n, std::string& err) {
        return AnimatorController::load(n, err);
    });
    return true;
}();
}  // namespace

}  // namespace engine
