/*
 * Turns a clip's JSON description into curves and events, and samples those curves at a given
 * time. load() reads the document and hands it to parse(), where a ClipBuild checks it step by
 * step and stops at the first error, so a caller gets a complete clip or null. Rotation keys
 * become quaternions while the clip is read, with the arc between neighbours worked out beforehand
 * for sample(). bindingKey() names what a curve writes, so that curves of different clips can be
 * matched to one target.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/animation/detail/ContentJson.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/RecordCodec.h"

namespace engine {

namespace {

// The bound keeps a later get<float>() from overflowing to infinity. A NaN fails the comparison
// and is refused too.
bool finiteFloat(const nlohmann::json& j) { return j.is_number() && std::fabs(j.get<double>()) <= 3.4e38; }

// One number is written bare, several as an array of exactly n. Components past n in an array read
// keep the caller's value, and on failure out may be partly filled, so callers must drop it.
bool readVec(const nlohmann::json& j, int n, Vec4& out) {
    if (n == 1) {
        if (!finiteFloat(j)) return false;
        out = Vec4(j.get<float>(), 0, 0, 0);
        return true;
    }
    if (!j.is_array() || int(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!finiteFloat(j[size_t(i)])) return false;
        out[i] = j[size_t(i)].get<float>();
    }
    return true;
}

// Vec4 holds a quaternion as x, y, z, w, but Quat's constructor takes w first. The two helpers are
// the place where the order changes.
Vec4 quatToVec(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat vecToQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }

// Cubic Hermite on one segment with tangents m0, m1 (per second).
Vec4 hermite(const Vec4& p0, const Vec4& p1, const Vec4& m0, const Vec4& m1, float dt, float u) {
    // The weights give p0 at u = 0 and p1 at u = 1. Halfway, h00 = h01 = 0.5, h10 = 0.125 and h11
    // = -0.125. The tangents are per second, so dt scales them to the length of the segment.
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * p0 + h10 * dt * m0 + h01 * p1 + h11 * dt * m1;
}

// Catmull-Rom style tangent at key i; flat at the ends so clips ease in and out.
Vec4 tangent(const ClipCurve& c, size_t i) {
    // An inner key takes the slope between its two neighbours: with keys at 0, 1 and 3 s holding
    // 0, 2 and 6, the middle tangent is 6 / 3 = 2 per second.
    if (i == 0 || i + 1 >= c.times.size()) return Vec4(0);
    float dt = c.times[i + 1] - c.times[i - 1];
    return dt > 0 ? (c.values[i + 1] - c.values[i - 1]) / dt : Vec4(0);
}

// Spherical interpolation from x to y as glm::slerp does it, the keys' part
// of the work (arc) done beforehand: the same numbers, bit for bit.
Quat slerpAlong(const Quat& x, const Quat& y, const ClipCurve::Arc& arc, float a) {
    // The arc must have been made by arcBetween from these same two quaternions in this order. A
    // non-linear arc has an angle above zero, so the division by sinAngle is defined.
    Quat z = arc.flip ? -y : y;
    if (arc.linear) return Quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a), glm::mix(x.z, z.z, a));
    return (std::sin((1.f - a) * arc.angle) * x + std::sin(a * arc.angle) * z) / arc.sinAngle;
}

// q and -q are the same rotation, so a negative dot product means the negated key is nearer. A dot
// of -0.5 sets flip and goes on with 0.5, giving an angle of about 1.047 and a sine of about
// 0.866.
ClipCurve::Arc arcBetween(const Quat& x, const Quat& y) {
    ClipCurve::Arc arc;
    float cosTheta = glm::dot(x, y);
    if (cosTheta < 0) {
        arc.flip = true;
        cosTheta = -cosTheta;
    }
    arc.linear = cosTheta > 1.f - glm::epsilon<float>();
    // Nearly equal keys would give a sine close to zero as divisor. They keep angle and sinAngle
    // at 0, and slerpAlong mixes them linearly instead.
    if (!arc.linear) {
        arc.angle = std::acos(cosTheta);
        arc.sinAngle = std::sin(arc.angle);
    }
    return arc;
}

}  // namespace

// Rotation and Euler share one key because both end up writing the local rotation. The paths "."
// and "" also give the same key, and a float curve "active" on "Body" becomes "Body#active".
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
    // These early returns clamp t to the keys and ensure that the search below finds a key on both
    // sides of t.
    if (n == 1 || t <= c.times.front()) return c.values.front();
    if (t >= c.times.back()) return c.values.back();
    // Keys are few (tens): a binary search is plenty.
    size_t hi = size_t(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
    // upper_bound gives the first key strictly after t, so a time exactly on a key starts that
    // key's segment. With keys at 0, 0.6 and 1.2, t = 0.6 gives hi = 2, lo = 1 and u = 0, and a
    // step curve already shows the new value.
    size_t lo = hi - 1;
    float dt = c.times[hi] - c.times[lo];
    float u = dt > 0 ? (t - c.times[lo]) / dt : 1.f;
    if (c.interpolation == CurveInterpolation::Step) return c.values[lo];
    if (c.property == CurveProperty::Rotation) {
        // Smooth rotations ease the blend factor instead of using tangents: u = 0.25 becomes
        // 0.0625 * 2.5 = 0.15625.
        if (c.interpolation == CurveInterpolation::Smooth) u = u * u * (3 - 2 * u);
        Quat x = vecToQuat(c.values[lo]), y = vecToQuat(c.values[hi]);
        // A curve built without arcs still works: glm::slerp then derives the angle from the two
        // keys.
        return quatToVec(lo < c.arcs.size() ? slerpAlong(x, y, c.arcs[lo], u) : glm::slerp(x, y, u));
    }
    if (c.interpolation == CurveInterpolation::Smooth)
        return hermite(c.values[lo], c.values[hi], tangent(c, lo), tangent(c, hi), dt, u);
    return c.values[lo] + (c.values[hi] - c.values[lo]) * u;
}

namespace {

// The file's shape, declared once; the steps below give the keys their meaning.
struct CurveDesc {
    std::string path, property;
    std::string interpolation = "linear";
    // Left as raw JSON because a key may be a pair or an object, and its value a number or an
    // array; ClipBuild::key sorts that out.
    Json keys;
    static void reflect(Reflector<CurveDesc>& r) {
        r.field("path", &CurveDesc::path)
            .field("property", &CurveDesc::property)
            .field("interpolation", &CurveDesc::interpolation)
            .field("keys", &CurveDesc::keys);
    }
};
// Its JSON member's destructor may allocate to free deep values: tidy takes that for a throw.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct EventDesc {
    float time = 0;
    std::string function;
    Json argument;
    static void reflect(Reflector<EventDesc>& r) {
        r.field("time", &EventDesc::time).unit("s").field("function", &EventDesc::function).field("argument", &EventDesc::argument);
    }
};
struct ClipDesc {
    float length = 0;
    std::vector<CurveDesc> curves;
    std::vector<EventDesc> events;
    static void reflect(Reflector<ClipDesc>& r) {
        r.field("length", &ClipDesc::length).unit("s").field("curves", &ClipDesc::curves).field("events", &ClipDesc::events);
    }
};

// Holds references only, so the document, clip and error string must outlive it. Each step returns
// false once error is set, and the caller passes that straight up.
struct ClipBuild {
    const Json& doc;
    AnimationClip& clip;
    std::string& error;

    bool fail(const std::string& where, const std::string& msg) {
        error = where + ": " + msg;
        return false;
    }

    // The property a curve animates, and how many numbers each key holds.
    bool property(ClipCurve& c, const std::string& p, const std::string& where, int& dims) {
        dims = 3;
        if (p == "position") c.property = CurveProperty::Position;
        else if (p == "rotation") c.property = CurveProperty::Rotation;
        else if (p == "euler") c.property = CurveProperty::Euler;
        else if (p == "scale") c.property = CurveProperty::Scale;
        else if (p == "active" || p.starts_with("blendShape.") ||
                 (p.find('.') != std::string::npos && p.find('.') > 0 && p.find('.') + 1 < p.size())) {
            // The dot may be neither first nor last, so both halves of "LookRig.weight" are
            // non-empty. Float curves hold one number per key, hence dims = 1.
            c.property = CurveProperty::Float;
            c.floatTarget = p;
            dims = 1;
            if (p == "active" || p.starts_with("blendShape.")) return true;
            // "<Component>.<field>": both must exist (the registry is complete once libraries load).
            std::string typeName = p.substr(0, p.find('.')), field = p.substr(p.find('.') + 1);
            // The lookup needs the component type registered before the clip is parsed. Whether
            // the target object has such a component is settled later, when an animator binds the
            // curve.
            const TypeInfo* t = TypeRegistry::find(typeName);
            if (!t) return fail(where, "unknown component type \"" + typeName + "\" in \"" + p + "\"");
            if (!t->findField(field)) return fail(where, typeName + " has no field \"" + field + "\"");
        } else {
            return fail(where, "unknown property \"" + p +
                                   "\" (expected position, rotation, euler, scale, active, blendShape.<name> or <Component>.<field>)");
        }
        return true;
    }

    // Appends one checked key to c. Keys must arrive in file order, since the time and the
    // rotation are compared with the key before.
    bool key(ClipCurve& c, const Json& kj, int dims, const std::string& where) {
        const Json* tj = nullptr;
        const Json* vj = nullptr;
        if (kj.is_array() && kj.size() == 2) {
            tj = &kj[0];
            vj = &kj[1];
        } else if (kj.is_object() && kj.contains("time") && kj.contains("value")) {
            tj = &kj["time"];
            vj = &kj["value"];
        } else {
            return fail(where, "expected [time, value] or {\"time\": t, \"value\": v}");
        }
        // Written as a negated range so that a NaN is refused as well. The upper limit of 1e6
        // seconds is exclusive.
        if (!tj->is_number() || !(tj->get<double>() >= 0 && tj->get<double>() < 1e6))
            return fail(where, "time must be a number of seconds >= 0");
        float t = tj->get<float>();
        // Compared after the conversion to float, so two times that differ only as doubles are
        // refused too. This gives sample() segments longer than zero.
        if (!c.times.empty() && t <= c.times.back()) return fail(where, "key times must increase");
        Vec4 v(0);
        if (!readVec(*vj, dims, v)) return fail(where, dims == 1 ? "value must be a number" : "value must be 3 numbers");
        if (c.property == CurveProperty::Rotation) {
            // Degrees are turned into a quaternion here for "rotation" only. Euler curves keep
            // their raw degrees, so a key pair 0 and 720 still means two full turns.
            Quat q = Mathf::Euler(Vec3(v));
            // Keep neighbours in one hemisphere so slerp takes the short way.
            if (!c.values.empty() && glm::dot(vecToQuat(c.values.back()), q) < 0) q = -q;
            v = quatToVec(q);
        }
        // Both lists grow together and only after the checks have passed, so times[k] and
        // values[k] belong together.
        c.times.push_back(t);
        c.values.push_back(v);
        return true;
    }

    bool curve(const CurveDesc& d, const Json& j, const std::string& where) {
        ClipCurve c;
        c.path = d.path == "." ? "" : d.path;
        int dims = 3;
        // Asked of the raw JSON, because in the parsed description a missing property looks the
        // same as an empty one.
        if (!j.contains("property"))
            return fail(where + ".property", "expected \"position\", \"rotation\", \"euler\", \"scale\" or a float target");
        if (!property(c, d.property, where + ".property", dims)) return false;
        if (d.interpolation == "linear") c.interpolation = CurveInterpolation::Linear;
        else if (d.interpolation == "step") c.interpolation = CurveInterpolation::Step;
        else if (d.interpolation == "smooth") c.interpolation = CurveInterpolation::Smooth;
        else return fail(where + ".interpolation", "unknown \"" + d.interpolation + "\" (expected linear, step or smooth)");
        if (!d.keys.is_array() || d.keys.empty()) return fail(where + ".keys", "expected a non-empty list of [time, value]");
        for (size_t k = 0; k < d.keys.size(); ++k)
            if (!key(c, d.keys[k], dims, where + ".keys[" + std::to_string(k) + "]")) return false;
        // arcs[k] leads from key k to key k + 1, which is the index sample() uses. A curve of n
        // keys gets n - 1 arcs, and a single key gets none.
        if (c.property == CurveProperty::Rotation)
            for (size_t k = 0; k + 1 < c.values.size(); ++k)
                c.arcs.push_back(arcBetween(vecToQuat(c.values[k]), vecToQuat(c.values[k + 1])));
        clip.curves.push_back(std::move(c));
        return true;
    }

    // Needs clip.length settled, since the time is checked against it; both ends of the clip are
    // allowed. A null or absent argument leaves the event's default one.
    bool event(const EventDesc& d, const Json& j, const std::string& where) {
        if (!j.contains("time") || !j.contains("function")) return fail(where, "expected {\"time\": seconds, \"function\": name}");
        ClipEvent e;
        e.time = d.time;
        e.function = d.function;
        if (!d.argument.is_null()) {
            std::string why;
            if (d.argument.is_object() || d.argument.is_array() || !detail::plainArg(d.argument, e.argument, why))
                return fail(where + ".argument", why.empty() ? "expected a number, bool or string" : why);
        }
        if (e.time < 0 || e.time > clip.length)
            return fail(where + ".time", "must lie within the clip (0.." + std::to_string(clip.length) + " s)");
        clip.events.push_back(std::move(e));
        return true;
    }

    bool run() {
        if (!doc.is_object()) return fail("(root)", "expected an object with \"curves\"");
        // Unknown names are refused so that a misspelt entry is reported and not silently ignored.
        for (auto& [k, v] : doc.items())
            if (k != "length" && k != "curves" && k != "events" && k != "comment")
                return fail("(root)", "unknown entry \"" + k + "\" (expected length, curves, events)");
        ClipDesc d;
        if (!RecordCodec::readAll(d, doc, error)) return false;
        float lastKey = 0;
        for (size_t i = 0; i < d.curves.size(); ++i) {
            if (!curve(d.curves[i], doc["curves"][i], "curves[" + std::to_string(i) + "]")) return false;
            // curve() has just appended a curve with at least one key, so both back() calls are
            // valid.
            lastKey = std::max(lastKey, clip.curves.back().times.back());
        }
        // A length that is given must be positive; the fallback to the last key is for an absent
        // length. Keys ending at 1.2 without a length make a clip of 1.2 s.
        if (doc.contains("length") && !(d.length > 0)) return fail("length", "expected a number of seconds > 0");
        clip.length = doc.contains("length") ? d.length : lastKey;
        // A pose clip (keys at 0 only) lasts one 60 Hz frame.
        if (clip.length <= 0) clip.length = 1.f / 60.f;
        for (size_t i = 0; i < d.events.size(); ++i)
            if (!event(d.events[i], doc["events"][i], "events[" + std::to_string(i) + "]")) return false;
        // Sorted by time. std::sort promises no order between events at the same time.
        std::sort(clip.events.begin(), clip.events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        return true;
    }
};

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::parse(const nlohmann::json& doc, const std::string& name,
                                                    std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    // The builder fills the clip in place. When run() fails, the half-filled clip is dropped and
    // null returned.
    ClipBuild b{doc, *clip, error};
    return b.run() ? clip : nullptr;
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& name, std::string& error) {
    nlohmann::json doc;
    std::string file;
    if (!detail::readContentJson("clips", name, "clip", doc, file, error)) return nullptr;
    std::string why;
    // The parse error goes to a separate string so that the file can be put in front of it.
    auto clip = parse(doc, name, why);
    if (!clip) error = file + ": " + why;
    return clip;
}

void AnimationClip::registerLoader() {
    Assets::registerLoader<AnimationClip>("clip", [](const std::string& n, std::string& err) {
        return AnimationClip::load(n, err);
    });
}

}  // namespace engine
