/*
 * Turns calls described by name in JSON into method calls on components. Loading checks the shape
 * of each entry, reads its fixed argument and hands the target path to the context, whose callback
 * checks the method and fills in the target. Until that callback runs, a loaded entry has a null
 * target and invoking it does nothing. Invoking looks the method up by name again and applies the
 * same compatible() test as loading, with a warning on a mismatch.
 */
#include "engine/core/PersistentEvent.h"


#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace detail {
namespace {
// Decides by kind alone, before any conversion. A Float parameter takes Int 3 or Bool true, but a
// String parameter takes only a String. A method without a parameter accepts whatever is given,
// and an Object parameter also accepts no argument.
bool compatible(const MethodInfo& m, const Arg& a) {
    switch (m.param) {
        case ArgKind::None: return true;
        case ArgKind::Int:
        case ArgKind::Float: return a.kind == ArgKind::Int || a.kind == ArgKind::Float || a.kind == ArgKind::Bool;
        case ArgKind::Bool: return a.kind == ArgKind::Bool || a.kind == ArgKind::Int;
        case ArgKind::String: return a.kind == ArgKind::String;
        case ArgKind::Object: return a.kind == ArgKind::Object || a.kind == ArgKind::None;
        // Records must be of the very same type: the type pointers are compared, so a derived
        // record does not match.
        case ArgKind::Record: return a.kind == ArgKind::Record && a.recordType == m.recordType;
    }
    return false;
}
}  // namespace

void invokePersistent(const PersistentCall& c, const Arg& raised) {
    Object* target = c.target.get();
    if (!target) return;  // a missing target is skipped, as with any optional reference
    Component* comp = dynamic_cast<Component*>(target);
    const MethodInfo* m = nullptr;
    if (comp) {
        m = comp->type().findMethod(c.method);
    } else if (auto* obj = dynamic_cast<SceneObject*>(target)) {
        for (auto& cp : obj->components()) {
            // An empty component name lets the first component that has the method win, in the
            // object's component order.
            if (!c.component.empty() && cp->type().name != c.component) continue;
            if ((m = cp->type().findMethod(c.method))) {
                comp = cp.get();
                break;
            }
        }
        if (!comp) {
            Log::warningf("{}: no component has a method \"{}\"", obj->path(), c.method);
            return;
        }
    }
    // Reached with null only when the target is neither a component nor a scene object.
    if (!comp) return;
    if (!m) {
        Log::warningf("{}: {} has no method \"{}\"", comp->path(), comp->type().name, c.method);
        return;
    }
    const Arg& a = c.dynamic ? raised : c.argument;
    if (!compatible(*m, a)) {
        Log::warningf("{}: {}.{} cannot take the given argument", comp->path(), comp->type().name, c.method);
        return;
    }
    // The method may come from a base type. m points into the methods list of the type that
    // declares it, so comparing addresses finds that type, and its fromComponent() gives the
    // pointer the call expects.
    const TypeInfo* owner = &comp->type();
    while (owner && std::find_if(owner->methods.begin(), owner->methods.end(),
                                 [&](const MethodInfo& x) { return &x == m; }) == owner->methods.end())
        owner = owner->base;
    m->call(owner->fromComponent(comp), a);
}

namespace {
const char* kindName(const Arg& a) {
    switch (a.kind) {
        case ArgKind::None: return "no";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a text";
        case ArgKind::Bool: return "a true/false";
        case ArgKind::Object: return "an object";
        case ArgKind::Record: return "a record";
    }
    return "an unknown";
}

// The fixed argument of one call; false after reporting a value it cannot take.
bool readArgument(PersistentCall& c, const Json& a, LoadContext& ctx) {
    // Only an object whose "object" entry is a string counts as a reference; other values go to
    // plainArg(). The kind is set at once, while the object itself is filled in by the callback.
    if (a.is_object() && a.contains("object") && a["object"].is_string()) {
        c.argument.kind = ArgKind::Object;
        PersistentCall* slot = &c;
        ctx.resolvePath(a["object"].get<std::string>(), [slot](SceneObject* o) { slot->argument.object = o; });
        return true;
    }
    std::string why;
    if (!detail::plainArg(a, c.argument, why)) return ctx.error(why), false;
    return true;
}

// Once the target is known: it must have the method, taking what it is given.
void checkTarget(const PersistentCall& c, SceneObject* o, const Arg& raised, const LoadContext& where,
                 const std::string& path) {
    const MethodInfo* m = nullptr;
    for (auto& cp : o->components()) {
        if (!c.component.empty() && cp->type().name != c.component) continue;
        if ((m = cp->type().findMethod(c.method))) break;
    }
    if (!m) {
        where.error("object \"" + path + "\" has no " + (c.component.empty() ? "component with a" : c.component + "") +
                    " method \"" + c.method + "\"");
        return;
    }
    // For a dynamic call, raised carries only the kind and record type of the event's argument,
    // which is all compatible() looks at.
    const Arg& given = c.dynamic ? raised : c.argument;
    if (!compatible(*m, given))
        where.error("method \"" + c.method + "\" of \"" + path + "\" cannot take " + kindName(given) + " argument");
}
}  // namespace

void loadPersistentCalls(std::vector<PersistentCall>& calls, const Json& j, LoadContext& ctx, const Arg& raised) {
    if (!j.is_array()) return ctx.error("expected a list of {target, method, argument}, got " + std::string(j.type_name()));
    calls.clear();
    // Sized once, before the loop, because the callbacks keep pointers to the elements. Growing
    // the list while a callback is outstanding would leave those pointers dangling.
    calls.resize(j.size());
    std::string field = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        PersistentCall& c = calls[i];
        // Errors name the entry: field "onClick" becomes "onClick[2]" for the third one. The
        // original name is put back after the loop.
        ctx.field = field + "[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("method") || !e["method"].is_string() || !e.contains("target") ||
            !e["target"].is_string()) {
            ctx.error("entry " + std::to_string(i) + " needs \"target\" (object path) and \"method\"");
            // A rejected entry stays in the list with a null target, so the other entries keep
            // their positions and invokePersistent() skips this one.
            continue;
        }
        if (e.contains("component") && !e["component"].is_string()) {
            ctx.error("\"component\" must be a component type name, got " + e["component"].dump());
            continue;
        }
        if (e.contains("dynamic") && !e["dynamic"].is_boolean()) {
            ctx.error("\"dynamic\" must be true or false, got " + e["dynamic"].dump());
            continue;
        }
        c.method = e["method"].get<std::string>();
        if (e.contains("component")) c.component = e["component"].get<std::string>();
        c.dynamic = e.value("dynamic", false);
        // A bad argument also leaves the target unresolved, so the call never runs with a default
        // value in its place.
        if (e.contains("argument") && !readArgument(c, e["argument"], ctx)) continue;
        PersistentCall* slot = &c;
        std::string path = e["target"].get<std::string>();
        // Copied because ctx.field changes with the next entry, while the callback may report
        // later and must name this one.
        LoadContext where = ctx;
        ctx.resolvePath(path, [slot, where, path, raised](SceneObject* o) {
            if (!o) return;
            // This only reports. The target is still set below, and invokePersistent() checks
            // again when the event is raised.
            checkTarget(*slot, o, raised, where, path);
            if (!slot->component.empty()) {
                for (auto& cp : o->components())
                    if (cp->type().name == slot->component) {
                        // Points straight at the named component, so invoking needs no search
                        // through the object.
                        slot->target = Ref<Object>(cp.get());
                        return;
                    }
                return;
            }
            slot->target = Ref<Object>(o);
        });
    }
    ctx.field = field;
}

void copyPersistentCalls(std::vector<PersistentCall>& d, const std::vector<PersistentCall>& s, CloneContext& ctx) {
    // The plain copy still holds the source's handles; the loop then passes each target and each
    // non-null object argument through the clone's remap().
    d = s;
    for (auto& c : d) {
        c.target = Ref<Object>::fromHandle(ctx.remap(c.target.handle()));
        if (c.argument.kind == ArgKind::Object && c.argument.object) {
            Object* o = Object::resolve(ctx.remap(c.argument.object->handle()));
            c.argument.object = o;
        }
    }
}

}  // namespace detail
}  // namespace engine
