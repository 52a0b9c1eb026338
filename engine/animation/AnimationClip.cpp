#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/animation/detail/ContentJson.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {

bool readVec(const nlohmann::json& j, int n, Vec4& out) {
    if (n == 1) {
        if (!j.is_number()) return false;
        out = Vec4(j.get<float>(), 0, 0, 0);
        return true;
    }
    if (!j.is_array() || int(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!j[size_t(i)].is_number()) return false;
        out[i] = j[size_t(i)].get<float>();
    }
    return true;
}

Vec4 quatToVec(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat vecToQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }

// Cubic Hermite on one segment with tangents m0, m1 (per second).
Vec4 hermite(const Vec4& p0, const Vec4& p1, const Vec4& m0, const Vec4& m1, float dt, float u) {
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * p0 + h10 * dt * m0 + h01 * p1 + h11 * dt * m1;
}

// Catmull-Rom style tangent at key i; flat at the ends so clips ease in and out.
Vec4 tangent(const ClipCurve& c, size_t i) {
    if (i == 0 || i + 1 >= c.times.size()) return Vec4(0);
    float dt = c.times[i + 1] - c.times[i - 1];
    return dt > 0 ? (c.values[i + 1] - c.values[i - 1]) / dt : Vec4(0);
}

}  // namespace

std::string AnimationClip::bindingKey(const ClipCurve& c) {
    std::string p = c.path == "." ? "" : c.path;
    switch (c.property) {
    case CurveProperty::Position: return p + "#position";
    case CurveProperty::Rotation:
    case CurveProperty::Euler: return p + "#rotation";
    case CurveProperty::Scale: return p + "#scale";
    case CurveProperty::Float: return p + "#" + c.floatTarget;
    }
    return p;
}

Vec4 AnimationClip::sample(const ClipCurve& c, float t) {
    const size_t n = c.times.size();
    if (n == 0) return Vec4(0);
    if (n == 1 || t <= c.times.front()) return c.values.front();
    if (t >= c.times.back()) return c.values.back();
    // Keys are few (tens): a binary search is plenty.
    size_t hi = size_t(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
    size_t lo = hi - 1;
    float dt = c.times[hi] - c.times[lo];
    float u = dt > 0 ? (t - c.times[lo]) / dt : 1.f;
    if (c.interpolation == CurveInterpolation::Step) return c.values[lo];
    if (c.property == CurveProperty::Rotation) {
        if (c.interpolation == CurveInterpolation::Smooth) u = u * u * (3 - 2 * u);
        return quatToVec(glm::slerp(vecToQuat(c.values[lo]), vecToQuat(c.values[hi]), u));
    }
    if (c.interpolation == CurveInterpolation::Smooth)
        return hermite(c.values[lo], c.values[hi], tangent(c, lo), tangent(c, hi), dt, u);
    return c.values[lo] + (c.values[hi] - c.values[lo]) * u;
}

std::shared_ptr<AnimationClip> AnimationClip::parse(const nlohmann::json& doc, const std::string& name,
                                                    std::string& error) {
    if (!doc.is_object()) {
        error = "expected an object with \"curves\"";
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    float lastKey = 0;
    static const std::set<std::string> known = {"length", "curves", "events", "comment"};
    for (auto& [k, v] : doc.items()) {
        if (!known.count(k)) {
            error = "unknown entry \"" + k + "\" (expected length, curves, events)";
            return nullptr;
        }
    }
    const auto curves = doc.value("curves", nlohmann::json::array());
    if (!curves.is_array()) {
        error = "curves: expected a list";
        return nullptr;
    }
    for (size_t ci = 0; ci < curves.size(); ++ci) {
        const auto& cj = curves[ci];
        std::string where = "curves[" + std::to_string(ci) + "]";
        if (!cj.is_object()) {
            error = where + ": expected an object";
            return nullptr;
        }
        ClipCurve c;
        auto path = cj.find("path");
        if (path != cj.end()) {
            if (!path->is_string()) {
                error = where + ".path: expected an object path";
                return nullptr;
            }
            c.path = path->get<std::string>();
            if (c.path == ".") c.path.clear();
        }
        auto prop = cj.find("property");
        if (prop == cj.end() || !prop->is_string()) {
            error = where + ".property: expected \"position\", \"rotation\", \"euler\", \"scale\" or a float target";
            return nullptr;
        }
        std::string p = prop->get<std::string>();
        int dims = 3;
        if (p == "position") c.property = CurveProperty::Position;
        else if (p == "rotation") c.property = CurveProperty::Rotation;
        else if (p == "euler") c.property = CurveProperty::Euler;
        else if (p == "scale") c.property = CurveProperty::Scale;
        else if (p == "active" || p.starts_with("blendShape.") || (p.find('.') != std::string::npos && p.find('.') > 0 &&
                                                                   p.find('.') + 1 < p.size())) {
            c.property = CurveProperty::Float;
            c.floatTarget = p;
            dims = 1;
            if (p != "active" && !p.starts_with("blendShape.")) {
                // "<Component>.<field>": both must exist (the registry is complete once libraries load).
                std::string typeName = p.substr(0, p.find('.')), field = p.substr(p.find('.') + 1);
                const TypeInfo* t = TypeRegistry::find(typeName);
                if (!t) {
                    error = where + ".property: unknown component type \"" + typeName + "\" in \"" + p + "\"";
                    return nullptr;
                }
                if (!t->findField(field)) {
                    error = where + ".property: " + typeName + " has no field \"" + field + "\"";
                    return nullptr;
                }
            }
        } else {
            error = where + ".property: unknown property \"" + p +
                    "\" (expected position, rotation, euler, scale, active, blendShape.<name> or <Component>.<field>)";
            return nullptr;
        }
        std::string interp = cj.value("interpolation", std::string("linear"));
        if (interp == "linear") c.interpolation = CurveInterpolation::Linear;
        else if (interp == "step") c.interpolation = CurveInterpolation::Step;
        else if (interp == "smooth") c.interpolation = CurveInterpolation::Smooth;
        else {
            error = where + ".interpolation: unknown \"" + interp + "\" (expected linear, step or smooth)";
            return nullptr;
        }
        auto keys = cj.find("keys");
        if (keys == cj.end() || !keys->is_array() || keys->empty()) {
            error = where + ".keys: expected a non-empty list of [time, value]";
            return nullptr;
        }
        for (size_t ki = 0; ki < keys->size(); ++ki) {
            const auto& kj = (*keys)[ki];
            std::string kw = where + ".keys[" + std::to_string(ki) + "]";
            nlohmann::json tj, vj;
            if (kj.is_array() && kj.size() == 2) {
                tj = kj[0];
                vj = kj[1];
            } else if (kj.is_object() && kj.contains("time") && kj.contains("value")) {
                tj = kj["time"];
                vj = kj["value"];
            } else {
                error = kw + ": expected [time, value] or {\"time\": t, \"value\": v}";
                return nullptr;
            }
            if (!tj.is_number() || tj.get<float>() < 0) {
                error = kw + ": time must be a number of seconds >= 0";
                return nullptr;
            }
            float t = tj.get<float>();
            if (!c.times.empty() && t <= c.times.back()) {
                error = kw + ": key times must increase";
                return nullptr;
            }
            Vec4 v(0);
            if (!readVec(vj, dims, v)) {
                error = kw + ": value must be " + (dims == 1 ? std::string("a number") : std::string("3 numbers"));
                return nullptr;
            }
            if (c.property == CurveProperty::Rotation) {
                Quat q = Mathf::Euler(Vec3(v));
                // Keep neighbours in one hemisphere so slerp takes the short way.
                if (!c.values.empty() && glm::dot(vecToQuat(c.values.back()), q) < 0) q = -q;
                v = quatToVec(q);
            }
            c.times.push_back(t);
            c.values.push_back(v);
        }
        lastKey = std::max(lastKey, c.times.back());
        clip->curves.push_back(std::move(c));
    }
    if (doc.contains("length")) {
        if (!doc["length"].is_number() || doc["length"].get<float>() <= 0) {
            error = "length: expected a number of seconds > 0";
            return nullptr;
        }
        clip->length = doc["length"].get<float>();
    } else {
        clip->length = lastKey;
    }
    // A pose clip (keys at 0 only) lasts one 60 Hz frame.
    if (clip->length <= 0) clip->length = 1.f / 60.f;
    const auto events = doc.value("events", nlohmann::json::array());
    if (!events.is_array()) {
        error = "events: expected a list";
        return nullptr;
    }
    for (size_t ei = 0; ei < events.size(); ++ei) {
        const auto& ej = events[ei];
        std::string where = "events[" + std::to_string(ei) + "]";
        if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number() || !ej.contains("function") ||
            !ej["function"].is_string()) {
            error = where + ": expected {\"time\": seconds, \"function\": name}";
            return nullptr;
        }
        ClipEvent e;
        e.time = ej["time"].get<float>();
        e.function = ej["function"].get<std::string>();
        if (ej.contains("argument")) {
            const auto& a = ej["argument"];
            if (a.is_boolean()) e.argument = Arg::ofBool(a.get<bool>());
            else if (a.is_number_integer()) e.argument = Arg::ofInt(a.get<int>());
            else if (a.is_number()) e.argument = Arg::ofFloat(a.get<float>());
            else if (a.is_string()) e.argument = Arg::ofString(a.get<std::string>());
            else {
                error = where + ".argument: expected a number, bool or string";
                return nullptr;
            }
        }
        if (e.time < 0 || e.time > clip->length) {
            error = where + ".time: must lie within the clip (0.." + std::to_string(clip->length) + " s)";
            return nullptr;
        }
        clip->events.push_back(std::move(e));
    }
    std::sort(clip->events.begin(), clip->events.end(),
              [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& name, std::string& error) {
    nlohmann::json doc;
    std::string file;
    if (!detail::readContentJson("clips", name, "clip", doc, file, error)) return nullptr;
    std::string why;
    auto clip = parse(doc, name, why);
    if (!clip) error = file + ": " + why;
    return clip;
}

namespace {
const bool kRegistered = [] {
    Assets::registerLoader<AnimationClip>("clip", [](const std::string& n, std::string& err) {
        return AnimationClip::load(n, err);
    });
    return true;
}();
}  // namespace

}  // namespace engine
