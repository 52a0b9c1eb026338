#pragma once
// A keyframe clip: curves on object paths below the animator's object, read
// from content/clips/<Name>.json:
//
//   {
//     "length": 1.2,                 // seconds; default: the last key's time
//     "curves": [
//       {"path": "Body/Head", "property": "rotation", "interpolation": "smooth",
//        "keys": [[0, [0, 0, 0]], [0.6, [0, 30, 0]], [1.2, [0, 0, 0]]]},
//       {"path": "", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, ...]},
//       {"path": "Body", "property": "blendShape.Female", "keys": [[0, 0], [1, 100]]},
//       {"path": "Fx", "property": "active", "keys": [[0, 0], [0.5, 1]]},
//       {"path": "", "property": "LookRig.weight", "keys": [[0, 0], [1, 1]]}
//     ],
//     "events": [{"time": 0.5, "function": "Fire"}, {"time": 1, "function": "Say", "argument": "hi"}]
//   }
//
// Properties: "position", "scale" (local, 3 numbers), "rotation" (local,
// Euler degrees, blended the short way), "euler" (local Euler degrees
// blended per component, for spins past 180 degrees), and float curves:
// "blendShape.<name or index>" (SkinnedMesh weights, 0..100), "active"
// (shown while > 0.5) and "<Component>.<field>" (a number or bool field
// declared in the component's reflect). Path "" (or ".") is the animator's
// own object. Interpolation: "linear" (default), "step", "smooth".
// Events call the named method on every component of the animator's
// object that declares it.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

enum class CurveProperty { Position, Rotation, Euler, Scale, Float };
enum class CurveInterpolation { Linear, Step, Smooth };

struct ClipCurve {
    std::string path;
    CurveProperty property = CurveProperty::Position;
    std::string floatTarget;  // Float curves: "blendShape.X", "active", "Type.field"
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<float> times;   // ascending
    std::vector<Vec4> values;   // vectors in xyz, quaternions as (x, y, z, w), floats in x
    // Rotation curves: what turning from each key to the next needs of the
    // two keys alone, found once when the clip is read (sampling then costs
    // two sines, not an arc cosine and three).
    struct Arc {
        float angle = 0, sinAngle = 0;
        bool flip = false;   // the next key negated: the short way round
        bool linear = true;  // keys this close blend linearly
    };
    std::vector<Arc> arcs;  // per key but the last; empty: worked out per sample
};

struct ClipEvent {
    float time = 0;
    std::string function;
    Arg argument;
};

class AnimationClip {
public:
    // Lets content name clips (Assets::load); called by the module's registration.
    static void registerLoader();
    std::string name;
    float length = 0;  // seconds (> 0)
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;

    // Builds a clip from its JSON description; null with `error` naming the
    // offending entry ("curves[2].keys[1]: ...").
    static std::shared_ptr<AnimationClip> parse(const nlohmann::json& doc, const std::string& name, std::string& error);
    // Loads content/clips/<name>.json of the current engine's content folder.
    static std::shared_ptr<AnimationClip> load(const std::string& name, std::string& error);

    // Samples a curve at t seconds (clamped to the curve's keys).
    static Vec4 sample(const ClipCurve& c, float t);
    // The binding key of a curve: what it writes, whatever the clip.
    static std::string bindingKey(const ClipCurve& c);
};

}  // namespace engine
