#pragma once
// A state machine asset, read from content/animators/<Name>.json:
//
//   {
//     "parameters": [{"name": "Fire", "type": "Trigger"},
//                    {"name": "Mode", "type": "Int", "default": 0},
//                    {"name": "Walk", "type": "Bool"}, {"name": "Blend", "type": "Float"}],
//     "defaultState": "Idle",                      // default: the first state
//     "states": [
//       {"name": "Idle", "clip": "Action", "loop": true},
//       {"name": "Punch", "clip": "Punch", "speed": 1.5, "speedParameter": "Blend", "loop": false},
//       {"name": "Hidden"}                           // no clip: animates nothing, 1 s long
//     ],
//     "transitions": [
//       {"from": "Idle", "to": "Punch", "conditions": [{"parameter": "Fire"}], "duration": 0.05},
//       {"from": "Punch", "to": "Idle", "exitTime": 1.0, "duration": 0.2},
//       {"from": "Any", "to": "Idle", "conditions": [{"parameter": "Mode", "mode": "Equals", "value": 0}]}
//     ]
//   }
//
// A state's "clip" names a clip asset (content/clips/); that name is also
// the key that override sets replace. "loop" defaults to true, "speed" to
// 1. Transitions: "from" a state name or "Any" (checked first, never to
// the state already playing unless "canTransitionToSelf"); "conditions"
// all hold ("mode": "If" (default for bools and triggers), "IfNot",
// "Greater", "Less", "Equals", "NotEqual" with "value"); "exitTime" in
// normalised time of the source state (a looping state with an exit time
// below 1 may leave at every pass); "duration" is the crossfade in seconds
// (default 0.1); "offset" the normalised start time in the target state.
// Triggers stay set until a transition that tests them fires.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"

namespace engine {

class AnimationClip;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = -1;  // index into parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    int hash = 0;
    std::string clipName;                  // empty: no clip
    std::shared_ptr<AnimationClip> clip;   // the controller's own clip
    float speed = 1;
    int speedParameter = -1;               // a float parameter multiplying speed
    bool loop = true;
};

struct AnimatorTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;
    float duration = 0.1f;  // seconds
    float offset = 0;       // normalised
    bool canTransitionToSelf = false;
};

class AnimatorController {
public:
    // Lets content name animators (Assets::load); called by the module's registration.
    static void registerLoader();
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // any-state ones first, then file order
    int defaultState = 0;

    int findState(std::string_view name) const;
    int findStateByHash(int hash) const;
    int findParameter(std::string_view name) const;
    int findParameterByHash(int hash) const;

    static std::shared_ptr<AnimatorController> parse(const nlohmann::json& doc, const std::string& name,
                                                     std::string& error);
    // Loads content/animators/<name>.json of the current engine's content folder.
    static std::shared_ptr<AnimatorController> load(const std::string& name, std::string& error);
};

}  // namespace engine

KB_ENUM(engine::AnimatorParameterType, {engine::AnimatorParameterType::Float, "Float"},
        {engine::AnimatorParameterType::Int, "Int"}, {engine::AnimatorParameterType::Bool, "Bool"},
        {engine::AnimatorParameterType::Trigger, "Trigger"});
KB_ENUM(engine::ConditionMode, {engine::ConditionMode::If, "If"}, {engine::ConditionMode::IfNot, "IfNot"},
        {engine::ConditionMode::Greater, "Greater"}, {engine::ConditionMode::Less, "Less"},
        {engine::ConditionMode::Equals, "Equals"}, {engine::ConditionMode::NotEqual, "NotEqual"});
