/*
 * Moves values between JSON content and C++ members, and builds the description of each reflected
 * type. typeOf<T>() makes a TypeInfo on first use and passes it through a Reflector to T::reflect,
 * which fills it with closures around member pointers. A loaded value runs from such a closure
 * through the FieldCodec of its type into the member or its setter. Codecs report problems through
 * LoadContext, whose error count tells the closure to keep the old value. References finish later,
 * through a callback that points into the member, so an object must stay at its address until its
 * paths are resolved.
 */
#pragma once
// Template half of Reflection.h: field codecs and the Reflector.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

using Json = nlohmann::json;

// What content loading needs while it sets fields.
struct LoadContext {
    std::string file;        // content file, for messages
    std::string objectPath;  // object path inside the document
    std::string component;   // component type
    std::string field;       // field being loaded (dotted for nested records)
    // Reports one error with file, object path and field.
    std::function<void(const LoadContext& where, const std::string& msg)> onError;
    // Resolves an object path relative to the document once it is complete;
    // the callback receives the object (errors are reported by the resolver).
    std::function<void(const std::string& path, std::function<void(SceneObject*)> done)> resolvePath;
    // Loads a template by name (prototype root), or null.
    std::function<SceneObject*(const std::string& name)> loadTemplate;
    // Errors reported so far (a field's value is kept when its load added one).
    mutable int errors = 0;
    // Records: members the type does not declare are passed over instead of
    // reported (formats shared with other writers).
    bool skipUnknown = false;

    // Codecs must report a refused value here: the field closure compares the error count before
    // and after a load to decide whether to store the result.
    void error(const std::string& msg) const;
};

// What cloning needs: handles inside the copied tree map to the copies.
struct CloneContext {
    // Called for every reference copied, an empty one included, so it has to accept handles it
    // does not know.
    std::function<Handle(Handle)> remap;  // returns the input when outside the tree
};

// The name is a bare pointer, so its text must outlive the table; string literals do.
template <class E>
struct EnumEntry {
    E value;
    const char* name;
};
// Specialise (see KB_ENUM) to give an enum its value names.
template <class E>
struct EnumTraits;

// Scans the entries in order, so the first wins when two share a value. A value without an entry
// gives an empty string, never null, so the result can go straight into a std::string.
template <class E>
const char* enumName(E v) {
    for (auto& e : EnumTraits<E>::entries())
        if (e.value == v) return e.name;
    return "";
}
// The comparison is exact and case-sensitive; an unknown name gives nullopt and leaves the message
// to the caller.
template <class E>
std::optional<E> enumParse(std::string_view n) {
    for (auto& e : EnumTraits<E>::entries())
        if (n == e.name) return e.value;
    return std::nullopt;
}

// A template named in content: loaded by name, kept as the prototype's root.
struct TemplateRef {
    // The only part that is saved; root comes from loading.
    std::string name;
    Ref<SceneObject> root;
    SceneObject* get() const;  // out of line: SceneObject is incomplete here
    // Asks for an actual object, so a name alone does not make this true.
    explicit operator bool() const { return get() != nullptr; }
};

namespace detail {
// The reference codec casts the result statically to its target type, so a non-null result must
// really be of componentType. Null makes the codec report that the object has no such component.
Object* findRefTarget(SceneObject* obj, const TypeInfo* componentType);  // null type: the object
const TypeInfo* recordTypeOf(const void*);  // unused helper for records
std::string shortTypeName(std::string_view pretty);

template <class T>
std::string typeNameOf() {
    // The compiler writes T into this function's own signature text, and shortTypeName takes the
    // name out of it. __PRETTY_FUNCTION__ is a GCC and Clang extension, and its wording follows
    // this function's declaration.
    return shortTypeName(__PRETTY_FUNCTION__);
}
// Matches the bare type only, so callers strip const and references first, as argAs does.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Elem = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {
    using Target = T;
};
// False while EnumTraits<E> is only declared. The specialisation must come before the first use of
// E's codec, because the answer for E is settled there.
template <class T>
concept IsEnumWithNames = std::is_enum_v<T> && requires { EnumTraits<T>::entries(); };
}  // namespace detail

// Each specialisation supplies name, load, copy and save. A load that refuses its input reports it
// through ctx; single values are then left alone, while lists keep the entries that did load.
template <class V, class Enable = void>
struct FieldCodec {
    // The condition depends on V so that it fires only when an unsupported type is used, not when
    // this template is parsed.
    static_assert(sizeof(V) == 0, "no FieldCodec for this field type");
};

// Numbers. A value the field's type cannot hold (1e39 for a float, 2^40
// for an int, a fraction for an int) is an error, never a wrapped value.
template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
    static std::string name() { return std::is_integral_v<V> ? "integer" : "number"; }
    static void load(V& v, const Json& j, LoadContext& ctx) {
        if (!j.is_number()) return ctx.error("expected a number, got " + std::string(j.type_name()));
        if constexpr (std::is_integral_v<V>) {
            // The JSON parser stores 3.0 as a floating-point number, so an integer field refuses
            // it although it is whole.
            if (!j.is_number_integer()) return ctx.error("expected an integer, got " + j.dump());
            // Unsigned and signed JSON numbers are compared separately so that no comparison
            // wraps. For an 8-bit unsigned field, 300 fails against 255 and -1 fails against the
            // lowest value, 0. For an int, -5 passes the lower bound and skips the upper one,
            // where its cast to unsigned would turn it into a huge number.
            bool fits = j.is_number_unsigned()
                            ? j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<V>::max())
                            : j.get<std::int64_t>() >= std::int64_t(std::numeric_limits<V>::lowest()) &&
                                  (j.get<std::int64_t>() < 0 ||
                                   std::uint64_t(j.get<std::int64_t>()) <= std::uint64_t(std::numeric_limits<V>::max()));
            if (!fits) return ctx.error(j.dump() + " does not fit a " + name());
            v = j.get<V>();
        } else {
            // Checked as a double before narrowing, since converting an out-of-range double to
            // float is undefined. 1e39 is finite here but above the float maximum of about 3.4e38,
            // so it is refused.
            double d = j.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<V>::max()))
                return ctx.error(j.dump() + " is out of the range of a number");
            v = V(d);
        }
    }
    static void copy(V& d, const V& s, CloneContext&) { d = s; }
    // JSON holds floating-point numbers as double, so 0.1f is written as 0.10000000149011612 and
    // loads back as the same float.
    static void save(const V& v, Json& j) { j = v; }
};
template <>
struct FieldCodec<bool> {
    static std::string name() { return "bool"; }
    static void load(bool& v, const Json& j, LoadContext& ctx) {
        // Numbers are not taken for truth values: 1 is an error here.
        if (!j.is_boolean()) return ctx.error("expected true or false, got " + j.dump());
        v = j.get<bool>();
    }
    static void copy(bool& d, const bool& s, CloneContext&) { d = s; }
    static void save(const bool& v, Json& j) { j = v; }
};
template <>
struct FieldCodec<std::string> {
    static std::string name() { return "text"; }
    static void load(std::string& v, const Json& j, LoadContext& ctx) {
        if (!j.is_string()) return ctx.error("expected a string, got " + j.dump());
        v = j.get<std::string>();
    }
    static void copy(std::string& d, const std::string& s, CloneContext&) { d = s; }
    static void save(const std::string& v, Json& j) { j = v; }
};

// Any JSON value, kept as written (for members whose type depends on another).
template <>
struct FieldCodec<Json> {
    static std::string name() { return "value"; }
    // Accepts every kind of value, null included, so this codec reports no errors.
    static void load(Json& v, const Json& j, LoadContext&) { v = j; }
    static void copy(Json& d, const Json& s, CloneContext&) { d = s; }
    static void save(const Json& v, Json& j) { j = v; }
};

namespace detail {
// Writes out as it goes: on failure the first elements may already be changed, so callers pass a
// local array. With a smaller minCount the missing elements stay unwritten and the caller must
// preset them: for N = 4 and minCount = 3, [1, 2, 3] leaves out[3] alone.
template <int N>
bool loadFloats(float* out, const Json& j, LoadContext& ctx, int minCount = N) {
    if (!j.is_array() || int(j.size()) < minCount || int(j.size()) > N) {
        ctx.error("expected an array of " + std::to_string(N) + " numbers, got " + j.dump());
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.error("expected numbers, got " + j.dump());
            return false;
        }
        double d = j[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
            ctx.error(j[i].dump() + " is out of the range of a number");
            return false;
        }
        out[i] = float(d);
    }
    return true;
}
}  // namespace detail

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static std::string name() { return "vector" + std::to_string(N); }
    static void load(V& v, const Json& j, LoadContext& ctx) {
        // Filled apart from v, so a bad last number cannot leave a half-changed vector.
        float f[N];
        if (detail::loadFloats<N>(f, j, ctx))
            for (int i = 0; i < N; ++i) v[i] = f[i];
    }
    static void copy(V& d, const V& s, CloneContext&) { d = s; }
    static void save(const V& v, Json& j) {
        j = Json::array();
        for (int i = 0; i < N; ++i) j.push_back(v[i]);
    }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static std::string name() { return "rotation"; }
    static void load(Quat& q, const Json& j, LoadContext& ctx) {
        float f[3];
        if (detail::loadFloats<3>(f, j, ctx)) q = Mathf::Euler({f[0], f[1], f[2]});
    }
    static void copy(Quat& d, const Quat& s, CloneContext&) { d = s; }
    // Only the rotation is stored, not the angles it came from, so the angles written can differ
    // from those loaded and still mean the same rotation.
    static void save(const Quat& q, Json& j) {
        Vec3 e = Mathf::EulerAngles(q);
        j = {e.x, e.y, e.z};
    }
};
// Colours: [r, g, b(, a)] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static std::string name() { return "colour"; }
    static void load(Color& c, const Json& j, LoadContext& ctx);
    static void copy(Color& d, const Color& s, CloneContext&) { d = s; }
    // Writes the array form with alpha, also for a colour that was loaded from "#RRGGBB" text.
    static void save(const Color& c, Json& j) { j = {c.r, c.g, c.b, c.a}; }
};
// Enums by value name (or number).
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string name() { return "enum"; }
    static void load(E& v, const Json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            // With names declared, a number must equal a listed value; one between two entries is
            // refused.
            if constexpr (detail::IsEnumWithNames<E>) {
                for (auto& e : EnumTraits<E>::entries())
                    if (j.get<std::int64_t>() == std::int64_t(e.value)) {
                        v = e.value;
                        return;
                    }
                return ctx.error(j.dump() + " is no value of this enum");
            } else {
                // With no list to match, the number is held against the range of int, so
                // 3000000000 is refused.
                if (j.get<std::int64_t>() < INT32_MIN || j.get<std::int64_t>() > INT32_MAX)
                    return ctx.error(j.dump() + " does not fit an enum");
                v = static_cast<E>(j.get<int>());
                return;
            }
        }
        // An enum without names has nothing to match text against, so a string falls through to
        // the last error. So does a fraction such as 1.5, which is not an integer number.
        if constexpr (detail::IsEnumWithNames<E>) {
            if (j.is_string()) {
                if (auto e = enumParse<E>(j.get<std::string>())) {
                    v = *e;
                    return;
                }
                std::string names;
                for (auto& e : EnumTraits<E>::entries()) names += std::string(names.empty() ? "" : ", ") + e.name;
                return ctx.error("unknown value " + j.dump() + " (expected one of " + names + ")");
            }
        }
        ctx.error("expected an enum value name, got " + j.dump());
    }
    static void copy(E& d, const E& s, CloneContext&) { d = s; }
    static void save(const E& v, Json& j) {
        // Saving the name keeps written content independent of the enum's numbering.
        if constexpr (detail::IsEnumWithNames<E>) j = enumName(v);
        else j = static_cast<int>(v);
    }
};

// Defined at the end of the file, because building a description needs the complete Reflector.
template <class T>
const TypeInfo& typeOf();

// References by object path relative to the document.
template <class T>
struct FieldCodec<Ref<T>> {
    // A fixed word rather than T's own name: asking typeOf<T>() here would run while the owner is
    // still being described, and two types that refer to each other would re-enter the same static
    // initialisation.
    static std::string name() { return "reference"; }
    static void load(Ref<T>& r, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            r.reset();
            return;
        }
        if (!j.is_string()) return ctx.error("expected an object path, got " + j.dump());
        std::string path = j.get<std::string>();
        // Points at the member itself and is written when the path resolves, perhaps after load
        // has returned. The member must not move or be destroyed before then, which is why
        // references are loaded in place and lists are sized before their elements load.
        Ref<T>* target = &r;
        // ctx.field changes as further fields load, so capturing ctx by reference would name the
        // wrong field in a late message. The copy also carries its own error count.
        LoadContext copy = ctx;  // keeps the message position for later
        ctx.resolvePath(path, [target, copy, path](SceneObject* o) {
            const TypeInfo* want = nullptr;
            if constexpr (!std::is_same_v<T, SceneObject>) want = &typeOf<T>();
            Object* t = detail::findRefTarget(o, want);
            // The member keeps its earlier value when the object lacks the wanted component.
            if (!t) return copy.error("object \"" + path + "\" has no " + (want ? want->name : "object"));
            *target = Ref<T>(static_cast<T*>(t));
        });
    }
    // A reference to an object inside the cloned tree ends up at that object's copy; one pointing
    // outside keeps its target.
    static void copy(Ref<T>& d, const Ref<T>& s, CloneContext& ctx) { d = Ref<T>::fromHandle(ctx.remap(s.handle())); }
    // Writes the handle's index, not an object path, or null when the reference tests false.
    static void save(const Ref<T>& r, Json& j) { j = r ? Json(r.handle().index) : Json(nullptr); }
};
template <class T>
struct FieldCodec<Asset<T>> {
    static std::string name() { return "asset"; }
    static void load(Asset<T>& a, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            a = {};
            return;
        }
        if (!j.is_string()) return ctx.error("expected an asset name, got " + j.dump());
        std::string err;
        // Name and pointer are set before the check. For a single field this happens on a copy
        // that is dropped after an error, but a list loads into its own elements, so a failed
        // entry there keeps the name with a null pointer.
        a.name = j.get<std::string>();
        a.ptr = Assets::load<T>(a.name, &err);
        if (!a.ptr) ctx.error(err.empty() ? "unknown asset \"" + a.name + "\"" : err);
    }
    static void copy(Asset<T>& d, const Asset<T>& s, CloneContext&) { d = s; }
    // The name is enough, since load finds the asset again by it.
    static void save(const Asset<T>& a, Json& j) { j = a.name; }
};
template <>
struct FieldCodec<TemplateRef> {
    static std::string name() { return "template"; }
    static void load(TemplateRef& t, const Json& j, LoadContext& ctx);
    // Copied without remapping, so a clone refers to the same prototype as its source.
    static void copy(TemplateRef& d, const TemplateRef& s, CloneContext&) { d = s; }
    static void save(const TemplateRef& t, Json& j) { j = t.name; }
};
template <class V, class A>
struct FieldCodec<std::vector<V, A>> {
    static std::string name() { return "list of " + FieldCodec<V>::name(); }
    static void load(std::vector<V, A>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.error("expected a list, got " + std::string(j.type_name()));
        // Without this, resize would keep old elements, and an entry that fails to load would show
        // its former value instead of a default one.
        v.clear();
        v.resize(j.size());  // no reallocation afterwards: refs resolve into these slots
        std::string field = ctx.field;
        for (size_t i = 0; i < j.size(); ++i) {
            // Messages name the element: the third entry of "points" is reported as "points[2]",
            // and in a list of lists as "points[2][0]". A bad entry does not stop the loop, so the
            // others still load.
            ctx.field = field + "[" + std::to_string(i) + "]";
            FieldCodec<V>::load(v[i], j[i], ctx);
        }
        // Restored so that an enclosing list or record continues with its own field name.
        ctx.field = field;
    }
    // Goes element by element instead of assigning the whole list, because elements that are or
    // contain references need the handle remapping.
    static void copy(std::vector<V, A>& d, const std::vector<V, A>& s, CloneContext& ctx) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<V>::copy(d[i], s[i], ctx);
    }
    static void save(const std::vector<V, A>& v, Json& j) {
        j = Json::array();
        for (auto& e : v) {
            Json x;
            FieldCodec<V>::save(e, x);
            j.push_back(std::move(x));
        }
    }
};

namespace detail {
// Applies a record type's fields to `self` from a JSON object.
void loadRecord(const TypeInfo& t, void* self, const Json& j, LoadContext& ctx);
// The void pointers carry no type: both must point at the record type that t describes. The codec
// below ensures this by taking typeOf<R>() and the R objects together.
void copyRecord(const TypeInfo& t, void* dst, const void* src, CloneContext& ctx);
void saveRecord(const TypeInfo& t, const void* self, Json& j);
}  // namespace detail

// Plain records with their own `static void reflect(Reflector<R>&)`.
template <class R>
struct FieldCodec<R, std::enable_if_t<detail::HasReflect<R> && !std::is_base_of_v<Object, R>>> {
    // Called while the owning type is being described, and describes R first if needed. A record
    // may therefore not contain itself as a field, not even through a list: that would re-enter
    // typeOf<R>() during its own initialisation.
    static std::string name() { return typeOf<R>().name; }
    static void load(R& r, const Json& j, LoadContext& ctx) { detail::loadRecord(typeOf<R>(), &r, j, ctx); }
    static void copy(R& d, const R& s, CloneContext& ctx) { detail::copyRecord(typeOf<R>(), &d, &s, ctx); }
    static void save(const R& r, Json& j) { detail::saveRecord(typeOf<R>(), &r, j); }
};

namespace detail {
// Must stay in step with the condition on the record codec above. Types derived from Object are
// left out because they are referred to, not nested by value.
template <class V>
constexpr bool IsRecord = HasReflect<V> && !std::is_base_of_v<Object, V>;
// Values whose load leaves work behind that points into the member (deferred
// reference resolutions): loaded in place, never through a copy.
template <class V>
constexpr bool loadsInPlace() {
    // Lists the types whose load is finished when it returns. Everything else, such as references,
    // lists, records and newly added types, counts as in place, which keeps late writes valid but
    // gives up the setter, the range check and the return to the old value on error.
    return !(std::is_arithmetic_v<V> || std::is_enum_v<V> || std::is_same_v<V, std::string> || std::is_same_v<V, Json> || std::is_same_v<V, Color> ||
             std::is_same_v<V, Quat> || IsAsset<V>::value || std::is_same_v<V, TemplateRef> ||
             std::is_same_v<V, glm::vec<2, float, glm::defaultp>> || std::is_same_v<V, glm::vec<3, float, glm::defaultp>> ||
             std::is_same_v<V, glm::vec<4, float, glm::defaultp>>);
}
std::string outOfRange(const FieldInfo& f, double v);
// A fixed call argument from a JSON bool, number or text; false with `error`
// for numbers an int or float cannot hold, and for other kinds of value.
bool plainArg(const Json& j, Arg& out, std::string& error);
// Json sorts an object's keys, whereas ordered_json keeps them in the order they were inserted.
void writeRecord(const TypeInfo& t, const void* self, nlohmann::ordered_json& j);
// Recurses through lists and records so that records inside lists keep their order too.
template <class V>
void writeOrdered(const V& v, nlohmann::ordered_json& j) {
    if constexpr (IsRecord<V>) {
        writeRecord(typeOf<V>(), &v, j);
    } else if constexpr (IsVector<V>::value) {
        j = nlohmann::ordered_json::array();
        for (const auto& e : v) writeOrdered(e, j.emplace_back());
    } else {
        // Leaf values go through their usual codec and are converted. A member that is itself Json
        // has already sorted its keys by then.
        Json plain;
        FieldCodec<V>::save(v, plain);
        j = plain;
    }
}

template <class P>
struct ParamKind;
template <>
struct ParamKind<void> {
    static constexpr ArgKind kind = ArgKind::None;
};
template <class P>
constexpr ArgKind paramKindOf() {
    using D = std::remove_cvref_t<P>;
    // bool is also an integral type, so it must be tested first. Enums travel as Int, and whatever
    // matches no other case counts as a record.
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_pointer_v<D> || IsRef<D>::value) return ArgKind::Object;
    else return ArgKind::Record;
}
template <class P>
P argAs(const Arg& a) {
    using D = std::remove_cvref_t<P>;
    // Converts between kinds where it can. A float 0.5 has the int view 0 and so gives false, and
    // 2.9 becomes 2 for an int parameter. An Int argument is read from i for a double, because its
    // float view would round 16777217 to 16777216. An object of another type becomes a null
    // pointer or a reference made from null, so methods must expect that. A string_view points
    // into the argument and is valid only as long as it.
    if constexpr (std::is_same_v<D, bool>) return a.kind == ArgKind::Bool ? a.b : a.i != 0;
    else if constexpr (std::is_enum_v<D>) return static_cast<D>(a.i);
    else if constexpr (std::is_integral_v<D>) return a.kind == ArgKind::Float ? D(Arg::clampedInt(a.f)) : D(a.i);
    else if constexpr (std::is_floating_point_v<D>) return a.kind == ArgKind::Int ? D(a.i) : D(a.f);
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return a.s;
    else if constexpr (std::is_pointer_v<D>) return dynamic_cast<D>(a.object);
    else if constexpr (IsRef<D>::value) return D(dynamic_cast<typename IsRef<D>::Target*>(a.object));
    else {
        // Static because P may be a const reference, which needs something that outlives this
        // function. A missing record or one of another type arrives as this default one.
        static const D empty{};
        // Types are compared by the address of their description, so the match is exact: a record
        // derived from D does not pass.
        return a.record && a.recordType == &typeOf<D>() ? *static_cast<const D*>(a.record) : empty;
    }
}
}  // namespace detail

template <class R>
Arg Arg::ofRecord(const R& r) {
    Arg a;
    a.kind = ArgKind::Record;
    // Keeps only the address, so r must outlive every use of the argument.
    a.record = &r;
    a.recordType = &typeOf<R>();
    return a;
}

template <class T>
class Reflector {
public:
    // Needed only while reflect runs: the closures it creates hold the TypeInfo's address, not the
    // Reflector's.
    explicit Reflector(TypeInfo& t) : t_(t) {}

    // Declares the reflected base type (its fields and methods are inherited).
    template <class B>
    Reflector& base() {
        static_assert(std::is_base_of_v<B, T>);
        // Describes B first if that has not happened yet. Lookups by name then reach B's fields
        // through this link; nothing is copied.
        t_.base = &typeOf<B>();
        return *this;
    }

    template <class V, class C>
    Reflector& field(const char* name, V C::*m) {
        return addField<V, C>(name, m, nullptr);
    }
    // A field whose loaded value goes through a setter (for values with
    // side effects); only for values loaded whole (numbers, text, enums, ...).
    template <class V, class C, class S, class P>
    Reflector& field(const char* name, V C::*m, void (S::*set)(P)) {
        static_assert(std::is_base_of_v<S, T>);
        static_assert(!detail::loadsInPlace<V>(), "references and lists resolve into the member itself");
        // Load hands the value to the setter and does not write the member, so the setter has to
        // store it.
        return addField<V, C>(name, m, [set](T& self, const V& v) { (self.*set)(v); });
    }
    // The values content may give the last declared number field (inclusive);
    // anything else is an error naming file, path and field.
    Reflector& range(double lo, double hi) {
        // Acts on the newest field, so it must follow a field() call; with no field yet, back() is
        // undefined.
        t_.fields.back().hasRange = true;
        t_.fields.back().min = lo;
        t_.fields.back().max = hi;
        return *this;
    }
    Reflector& unit(const char* u) {
        // Like range, this belongs to the field declared just before it.
        t_.fields.back().unit = u;
        return *this;
    }

    // Matches non-const member functions, possibly inherited from C. A call by name drops the
    // return value.
    template <class C, class Ret, class... A>
    Reflector& method(const char* name, Ret (C::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "methods callable by name take at most one argument");
        static_assert(std::is_base_of_v<C, T>);
        MethodInfo mi;
        mi.name = name;
        // Taken from the pointer as declared in C. Naming an inherited method through a derived
        // class gives that same pointer type, so the keys agree.
        mi.key = MethodKey::of(fn);
        if constexpr (sizeof...(A) == 0) {
            mi.param = ArgKind::None;
            mi.call = [fn](void* self, const Arg&) { (static_cast<T*>(self)->*fn)(); };
        } else {
            using P = std::tuple_element_t<0, std::tuple<A...>>;
            mi.param = detail::paramKindOf<P>();
            if constexpr (detail::paramKindOf<P>() == ArgKind::Record) mi.recordType = &typeOf<std::remove_cvref_t<P>>();
            // The argument is converted at each call, so a caller may pass a kind other than
            // param, within what argAs can convert.
            mi.call = [fn](void* self, const Arg& a) { (static_cast<T*>(self)->*fn)(detail::argAs<P>(a)); };
        }
        t_.methods.push_back(std::move(mi));
        return *this;
    }

private:
    template <class V, class C>
    Reflector& addField(const char* name, V C::*m, std::function<void(T&, const V&)> set) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<V>::name();
        // The closure finds its FieldInfo by type and index, not by pointer: later fields can
        // reallocate the vector, and range() fills in the limits only after this function returns.
        const TypeInfo* type = &t_;
        // The position this field will take, so it must be read before the push_back below.
        size_t index = t_.fields.size();
        f.load = [m, set, type, index](void* self, const Json& j, LoadContext& ctx) {
            T& obj = *static_cast<T*>(self);
            (void)type;  // used by number fields only
            (void)index;
            if constexpr (detail::loadsInPlace<V>()) {
                FieldCodec<V>::load(obj.*m, j, ctx);
            } else {
                // Works on a copy so that the member stays untouched, and the setter uncalled,
                // until the value has passed every check.
                V v = obj.*m;
                int before = ctx.errors;
                FieldCodec<V>::load(v, j, ctx);
                if (ctx.errors != before) return;
                // Both limits are allowed: with range(0, 10), 10 is stored and 10.5 is an error
                // that leaves the old value in place.
                if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
                    const FieldInfo& fi = type->fields[index];
                    if (fi.hasRange && !(double(v) >= fi.min && double(v) <= fi.max))
                        return ctx.error(detail::outOfRange(fi, double(v)));
                }
                if (set) set(obj, v);
                else obj.*m = std::move(v);
            }
        };
        // Writes the member directly even when the field has a setter, so cloning does not trigger
        // the setter's side effects.
        f.copy = [m](void* d, const void* s, CloneContext& ctx) {
            FieldCodec<V>::copy(static_cast<T*>(d)->*m, static_cast<const T*>(s)->*m, ctx);
        };
        f.save = [m](const void* self, Json& j) { FieldCodec<V>::save(static_cast<const T*>(self)->*m, j); };
        f.write = [m](const void* self, nlohmann::ordered_json& j) { detail::writeOrdered(static_cast<const T*>(self)->*m, j); };
        t_.fields.push_back(std::move(f));
        return *this;
    }

    TypeInfo& t_;
};

class Component;

template <class T>
const TypeInfo& typeOf() {
    // The static gives each type one description, built once even when threads race for it. Its
    // address serves as the type's identity in isA and argAs.
    static const TypeInfo* info = [] {
        auto* t = new TypeInfo();  // lives for the process: types are never unregistered
        t->name = detail::typeNameOf<T>();
        t->type = typeid(T);
        if constexpr (std::is_base_of_v<Component, T>) {
            // Abstract types and those without a default constructor leave create empty, so it
            // must be tested before use.
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                t->create = [] { return std::unique_ptr<Component>(new T()); };
            // A cast rather than a reinterpretation, because T's address can differ from its
            // Component part under multiple inheritance. The component must really be a T.
            t->fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
            // &T::Update names Component::Update unless T or a base in between overrides it.
            t->hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
            // Taking the address requires Update to be accessible here and not overloaded in T;
            // otherwise this does not compile.
            t->hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
            t->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        }
        // A reflect merely inherited from B takes a Reflector<B>& and does not count. T needs its
        // own, calling base<B>(), to have B's fields found through it.
        if constexpr (detail::HasReflect<T>) {
            Reflector<T> r(*t);
            T::reflect(r);
        }
        // Runs after reflect so that a base declared there wins. Component itself is excluded,
        // since as its own base it would make the walk in isA endless.
        if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>) {
            if (!t->base) t->base = &typeOf<Component>();
        }
        return t;
    }();
    return *info;
}

}  // namespace engine

// Use at global scope, after E is declared and before its codec is first used, with at least one
// entry: KB_ENUM(Mode, {Mode::On, "On"}, {Mode::Off, "Off"}). The array is static, so the returned
// span stays valid.
#define KB_ENUM(E, ...)                                                        \
    template <>                                                                \
    struct engine::EnumTraits<E> {                                             \
        static std::span<const engine::EnumEntry<E>> entries() {               \
            static const engine::EnumEntry<E> e[] = {__VA_ARGS__};             \
            return e;                                                          \
        }                                                                      \
    }

// The same, written inside namespace engine (engine modules).
#define KB_ENGINE_ENUM(E, ...)                                                 \
    template <>                                                                \
    struct EnumTraits<E> {                                                     \
        static std::span<const EnumEntry<E>> entries() {                       \
            static const EnumEntry<E> e[] = {__VA_ARGS__};                     \
            return e;                                                          \
        }                                                                      \
    }
