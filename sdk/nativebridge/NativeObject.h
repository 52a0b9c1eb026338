/*
 * Turns typed C++ calls into bridge requests and the answers back into C++ types. `Call` and `Get`
 * pass their request to the bridge held in `ref_`, or to `missing` when the object is null, and
 * hand the answer to `as`. An object answer becomes a new `NativeObject` that owns the reference,
 * so a chain of calls cleans up after itself. The bridge is held by plain pointer and must outlive
 * every copy.
 */
#pragma once
// A platform object held through the native bridge; copies share one
// reference, released when the last copy goes.
//
//   NativeObject pm = activity.Call<NativeObject>("getPackageManager");
//   int n = list.Call<int>("size");
//   std::string name = record.Get<std::string>("packageName");
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "sdk/nativebridge/NativeBridge.h"

class NativeObject {
public:
    NativeObject() = default;
    // Takes over the bridge's reference to `id` (0: none).
    NativeObject(NativeBridge& bridge, int id);

    explicit operator bool() const { return ref_ != nullptr; }
    int id() const { return ref_ ? ref_->id : 0; }
    NativeBridge* bridge() const { return ref_ ? ref_->bridge : nullptr; }

    // With R left as void the answer is dropped without a kind check. Arguments are converted even
    // for a null object, which then logs the method name and yields R's empty value.
    template <class R = void, class... A>
    R Call(const std::string& method, const A&... args) const {
        std::vector<NativeValue> av{toValue(args)...};
        NativeValue v = ref_ ? ref_->bridge->call(ref_->id, method, av) : missing(method);
        if constexpr (!std::is_void_v<R>) return as<R>(v, method);
    }
    template <class R>
    R Get(const std::string& field) const {
        return as<R>(ref_ ? ref_->bridge->getField(ref_->id, field) : missing(field), field);
    }

    // Converts a bridge answer; a wrong kind is logged and gives R's empty value.
    template <class R>
    static R as(NativeBridge* bridge, const NativeValue& v, const std::string& what);

private:
    // Exists once per reference taken over and is shared through `ref_`. A copy of this struct
    // itself would release the same id twice.
    struct Held {
        NativeBridge* bridge;
        int id;
        ~Held() { bridge->release(id); }
    };
    template <class R>
    R as(const NativeValue& v, const std::string& what) const {
        return as<R>(bridge(), v, what);
    }
    static NativeValue missing(const std::string& what);
    static void wrongKind(const std::string& what, const NativeValue& v, const char* wanted);

    static NativeValue toValue(int v) { return NativeValue::ofInt(v); }
    static NativeValue toValue(long long v) { return NativeValue::ofInt(v); }
    static NativeValue toValue(bool v) { return NativeValue::ofBool(v); }
    static NativeValue toValue(const std::string& v) { return NativeValue::ofString(v); }
    // Without this overload a string literal would convert to `bool`, because a pointer's built-in
    // conversion to `bool` is preferred over building a `std::string`.
    static NativeValue toValue(const char* v) { return NativeValue::ofString(v); }
    // A null object has id 0, which `ofObject` turns into a value of kind None.
    static NativeValue toValue(const NativeObject& o) { return NativeValue::ofObject(o.id()); }

    std::shared_ptr<Held> ref_;
};

// The order of the branches matters: the raw value comes first so that it skips all checks, then
// None, then the single types.
template <class R>
R NativeObject::as(NativeBridge* bridge, const NativeValue& v, const std::string& what) {
    using K = NativeValue::Kind;
    // An object id handed out this way has no `Held` behind it, so releasing it is left to the
    // caller.
    if constexpr (std::is_same_v<R, NativeValue>) {
        return v;
    } else if (v.kind == K::None) {
        return R{};  // a failed request, already reported by the bridge
    } else if constexpr (std::is_same_v<R, NativeObject>) {
        // The new object takes over the reference, so one answer should be converted only once; a
        // second conversion would release the id again.
        if (v.kind == K::Object && bridge) return NativeObject(*bridge, v.object);
        wrongKind(what, v, "an object");
        return {};
    } else if constexpr (std::is_same_v<R, bool>) {
        // `bool` counts as an integral type, so it has to be picked out before the integer branch,
        // which would expect kind Int.
        if (v.kind == K::Bool) return v.b;
        wrongKind(what, v, "a bool");
        return false;
    } else if constexpr (std::is_integral_v<R>) {
        if (v.kind == K::Int) return R(v.i);
        wrongKind(what, v, "an int");
        return 0;
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (v.kind == K::String) return v.s;
        wrongKind(what, v, "a string");
        return {};
    } else {
        // The condition depends on R, so it fails only when an unsupported type is actually asked
        // for, not whenever the header is included.
        static_assert(sizeof(R) == 0, "NativeObject answers int, bool, string, object or NativeValue");
    }
}
