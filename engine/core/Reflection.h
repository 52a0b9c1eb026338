#pragma once
// Fields and methods declared once per type (`static void reflect(Reflector<T>&)`),
// used by content loading, cloning, UI bindings and calls by name.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;
class Object;
class SceneObject;
struct LoadContext;   // engine/core/ReflectionImpl.h
struct CloneContext;  // engine/core/ReflectionImpl.h

// The kinds of argument a method callable by name can take.
enum class ArgKind { None, Int, Float, String, Bool, Object, Record };

// One argument of a call by name (a UI binding's fixed argument, an event's payload).
struct Arg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Object* object = nullptr;
    const void* record = nullptr;             // points at a record of recordType
    const struct TypeInfo* recordType = nullptr;

    static Arg none() { return {}; }
    static Arg ofInt(int v) { Arg a; a.kind = ArgKind::Int; a.i = v; a.f = float(v); return a; }
    static Arg ofFloat(float v) { Arg a; a.kind = ArgKind::Float; a.f = v; a.i = clampedInt(v); return a; }
    // The int view of a float: saturated, 0 for NaN (a plain cast is undefined out of range).
    static int clampedInt(double v) {
        if (!(v == v)) return 0;
        if (v >= 2147483647.0) return 2147483647;
        if (v <= -2147483648.0) return -2147483647 - 1;
        return int(v);
    }
    static Arg ofBool(bool v) { Arg a; a.kind = ArgKind::Bool; a.b = v; a.i = v; return a; }
    static Arg ofString(std::string v) { Arg a; a.kind = ArgKind::String; a.s = std::move(v); return a; }
    static Arg ofObject(Object* o) { Arg a; a.kind = ArgKind::Object; a.object = o; return a; }
    template <class R>
    static Arg ofRecord(const R& r);
};

struct FieldInfo {
    std::string name;
    std::string typeName;  // for error messages ("float", "Ref<Rigidbody>", ...)
    // Number fields: the values content may give (inclusive), checked at load.
    bool hasRange = false;
    double min = 0, max = 0;
    std::string unit;  // "kg", "m/s", "s", ... for messages and tools
    // self points at the declaring type (already cast from Component*).
    std::function<void(void* self, const nlohmann::json&, LoadContext&)> load;
    std::function<void(void* dst, const void* src, CloneContext&)> copy;
    std::function<void(const void* self, nlohmann::json& out)> save;
    // The same value with nested records' keys in declaration order.
    std::function<void(const void* self, nlohmann::ordered_json& out)> write;
};

// A method's member pointer, as bytes with its type: how a call in C++
// (`Invoke(&GameManager::StartNextLevel, 1.5f)`) finds the reflected method
// it names without spelling its name.
struct MethodKey {
    std::type_index type = typeid(void);
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};

    template <class M>
    static MethodKey of(M m) {
        static_assert(std::is_member_function_pointer_v<M> && sizeof(M) <= sizeof(bytes));
        MethodKey k;
        k.type = typeid(M);
        std::memcpy(k.bytes.data(), &m, sizeof(M));
        return k;
    }
    bool operator==(const MethodKey&) const = default;
};

struct MethodInfo {
    std::string name;
    MethodKey key;  // the member pointer reflect() declared it with
    ArgKind param = ArgKind::None;
    const TypeInfo* recordType = nullptr;  // for ArgKind::Record
    std::function<void(void* self, const Arg&)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::type_index type = typeid(void);
    // Components only: a fresh default-constructed instance, and the cast
    // from Component* to this type's own `this`.
    std::function<std::unique_ptr<Component>()> create;
    void* (*fromComponent)(Component*) = nullptr;
    // Which frame steps the type overrides: the frame loop only visits those.
    bool hasFixedUpdate = true, hasUpdate = true, hasLateUpdate = true;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    bool isComponent() const { return fromComponent != nullptr; }
    bool isA(const TypeInfo& other) const {  // inline: every component lookup runs it
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    const FieldInfo* findField(std::string_view n) const;     // walks base types
    const MethodInfo* findMethod(std::string_view n) const;   // walks base types
    const MethodInfo* findMethod(const MethodKey& k) const;  // walks base types
};

// Process-wide registry of component types by name. It holds immutable
// descriptions only (what a type is called and declares), the same for every
// engine, so it is not per-engine state. Each module's registration function
// adds its types; adding a type again is harmless.
class TypeRegistry {
public:
    static void add(const TypeInfo& t);
    template <class... T>
    static void add();
    static const TypeInfo* find(std::string_view name);
    static std::vector<const TypeInfo*> all();
};

template <class T>
const TypeInfo& typeOf();

template <class T>
class Reflector;

namespace detail {
template <class T>
concept HasReflect = requires(Reflector<T>& r) { T::reflect(r); };
template <class T>
std::string typeNameOf();
}  // namespace detail

template <class... T>
void TypeRegistry::add() {
    (add(typeOf<T>()), ...);
}

}  // namespace engine

// Codecs (FieldCodec<V>) and Reflector's templates live here; they need json.
#include "engine/core/ReflectionImpl.h"
