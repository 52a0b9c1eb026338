#pragma once
// Editor-wired events (a button's onClick, a fetch-finished event): a list of
// target + method calls stored in content and copied with their object,
// plus runtime listeners.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace engine {

struct PersistentCall {
    Ref<Object> target;     // a component, or an object (method found on its components)
    std::string component;  // optional component type name on an object target
    std::string method;
    bool dynamic = false;   // takes the raise's argument instead of `argument`
    Arg argument;           // fixed argument (kind None: no argument)
};

namespace detail {
// Runs one persistent call; `raised` is the raise's argument (or none).
void invokePersistent(const PersistentCall& c, const Arg& raised);
// `raised` describes the event's own argument (kind and record type), which
// "dynamic" calls receive; each call's target must have the method and the
// method must take the argument given.
void loadPersistentCalls(std::vector<PersistentCall>& calls, const Json& j, LoadContext& ctx, const Arg& raised);
void copyPersistentCalls(std::vector<PersistentCall>& d, const std::vector<PersistentCall>& s, CloneContext& ctx);
template <class A>
Arg toArg(const A& a) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return Arg::ofBool(a);
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return Arg::ofInt(int(a));
    else if constexpr (std::is_floating_point_v<D>) return Arg::ofFloat(float(a));
    else if constexpr (std::is_convertible_v<D, std::string>) return Arg::ofString(std::string(a));
    else if constexpr (std::is_pointer_v<D>) return Arg::ofObject(a);
    else return Arg::ofRecord(a);
}
}  // namespace detail

template <class... Args>
class PersistentEvent {
    static_assert(sizeof...(Args) <= 1, "persistent events pass at most one argument");

public:
    std::vector<PersistentCall> calls;
    Event<Args...> listeners;

    void Invoke(Args... args) const {
        Arg raised;
        if constexpr (sizeof...(Args) == 1) raised = detail::toArg(args...);
        auto snapshot = calls;
        for (auto& c : snapshot) detail::invokePersistent(c, raised);
        listeners.raise(args...);
    }
    void AddListener(const void* owner, std::function<void(Args...)> fn) { listeners.add(owner, std::move(fn)); }
    void RemoveListener(const void* owner) { listeners.removeAll(owner); }
    void RemoveAllListeners() { listeners.clear(); }
    // Adds a call by name, as content would.
    void AddCall(Object* target, std::string method, Arg fixed = {}) {
        PersistentCall c;
        c.target = Ref<Object>(target);
        c.method = std::move(method);
        c.argument = std::move(fixed);
        calls.push_back(std::move(c));
    }
};

// In content: [{"target": "Path", "component": "Type"?, "method": "Name",
//               "argument": value | {"object": "Path"}?, "dynamic": bool?}]
template <class... Args>
struct FieldCodec<PersistentEvent<Args...>> {
    static std::string name() { return "event"; }
    static void load(PersistentEvent<Args...>& e, const Json& j, LoadContext& ctx) {
        Arg raised;
        if constexpr (sizeof...(Args) == 1) {
            using A = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>;
            raised.kind = detail::paramKindOf<A>();
            if constexpr (detail::paramKindOf<A>() == ArgKind::Record) raised.recordType = &typeOf<A>();
        }
        detail::loadPersistentCalls(e.calls, j, ctx, raised);
    }
    static void copy(PersistentEvent<Args...>& d, const PersistentEvent<Args...>& s, CloneContext& ctx) {
        detail::copyPersistentCalls(d.calls, s.calls, ctx);
    }
    static void save(const PersistentEvent<Args...>& e, Json& j) {
        j = Json::array();
        for (auto& c : e.calls) j.push_back({{"method", c.method}});
    }
};

}  // namespace engine
