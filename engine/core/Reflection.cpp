/*
 * Runs the reflection data: looks up types, fields and methods by name, and loads, copies and
 * saves records field by field through each FieldInfo's own functions. Loading carries a
 * LoadContext, whose field path grows as records nest, so that an error can say where it happened;
 * a bad entry is reported there and the rest still loads. The codecs for colours and template
 * references at the end report through the same context.
 */
#include "engine/core/Reflection.h"

#include <map>

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {
// std::less<> lets find take a string_view without building a string; the map's order makes all()
// return types sorted by name.
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
    static auto* m = new std::map<std::string, const TypeInfo*, std::less<>>();
    return *m;
}
}  // namespace

// Searches from the most derived type up, so a derived field hides a base field of the same name.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(const MethodKey& k) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.key == k) return &m;
    return nullptr;
}

void TypeRegistry::add(const TypeInfo& t) {
    auto [it, inserted] = registry().emplace(t.name, &t);
    // The first type keeps the name; adding the same TypeInfo again is silent. Pointers are
    // stored, so each TypeInfo must outlive the registry.
    if (!inserted && it->second != &t) Log::errorf("two component types are named {}", t.name);
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : registry()) out.push_back(t);
    return out;
}

void LoadContext::error(const std::string& msg) const {
    ++errors;
    // A handler replaces the logging below, but the error has been counted either way.
    if (onError) return onError(*this, msg);
    std::string where = file;
    if (!objectPath.empty()) where += ": " + objectPath;
    if (!component.empty()) where += ": " + component;
    if (!field.empty()) where += "." + field;
    Log::errorf("{}: {}", where, msg);
}

namespace detail {

std::string shortTypeName(std::string_view pretty) {
    // "... [with T = engine::Rigidbody; ...]" -> "Rigidbody"
    size_t p = pretty.find("T = ");
    if (p == std::string_view::npos) return std::string(pretty);
    p += 4;
    size_t e = pretty.find_first_of(";]", p);
    std::string_view full = pretty.substr(p, e - p);
    // Keep template arguments whole; strip namespaces of the outer name only.
    size_t lt = full.find('<');
    // Looking for "::" just before the '<' keeps a namespace inside the template arguments from
    // being taken for the outer one.
    std::string_view head = full.substr(0, lt);
    size_t colon = head.rfind("::");
    if (colon != std::string_view::npos) full = full.substr(colon + 2);
    return std::string(full);
}

Object* findRefTarget(SceneObject* obj, const TypeInfo* t) {
    if (!obj) return nullptr;
    if (!t) return obj;
    return obj->GetComponent(*t);
}

// Fields in declaration order, base type first.
static std::vector<const FieldInfo*> declaredFields(const TypeInfo& t) {
    std::vector<const TypeInfo*> chain;
    // Walks from derived to base, so inserting at the front puts the base first.
    for (const TypeInfo* x = &t; x; x = x->base) chain.insert(chain.begin(), x);
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* x : chain)
        for (auto& f : x->fields) out.push_back(&f);
    return out;
}

void loadRecord(const TypeInfo& t, void* self, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.error("expected an object for " + t.name + ", got " + std::string(j.type_name()));
    // The caller's path is kept and put back after the loop: inside "light", the member "range"
    // reports as "light.range", and an unknown entry reports as "light" again. Members absent from
    // the JSON keep their values.
    std::string field = ctx.field;
    auto at = [&](const std::string& k) { return field.empty() ? k : field + "." + k; };
    for (const FieldInfo* f : declaredFields(t)) {
        auto it = j.find(f->name);
        if (it == j.end()) continue;
        ctx.field = at(f->name);
        f->load(self, *it, ctx);
    }
    ctx.field = field;
    for (auto& [k, v] : j.items()) {
        if (ctx.skipUnknown || k == "comment" || t.findField(k)) continue;
        std::string names;
        for (const FieldInfo* f : declaredFields(t)) names += (names.empty() ? "" : ", ") + f->name;
        ctx.error("unknown entry \"" + k + "\" (expected " + names + ")");
    }
}

void copyRecord(const TypeInfo& t, void* dst, const void* src, CloneContext& ctx) {
    for (const TypeInfo* x = &t; x; x = x->base)
        for (auto& f : x->fields) f.copy(dst, src, ctx);
}

void saveRecord(const TypeInfo& t, const void* self, Json& j) {
    j = Json::object();
    for (const TypeInfo* x = &t; x; x = x->base)
        for (auto& f : x->fields) f.save(self, j[f.name]);
}

void writeRecord(const TypeInfo& t, const void* self, nlohmann::ordered_json& j) {
    // Ordered JSON keeps insertion order, so the fields come out as declared, base type first.
    j = nlohmann::ordered_json::object();
    for (const FieldInfo* f : declaredFields(t)) f->write(self, j[f->name]);
}

bool plainArg(const Json& a, Arg& out, std::string& error) {
    if (a.is_boolean()) out = Arg::ofBool(a.get<bool>());
    else if (a.is_number_integer()) {
        // Unsigned values are compared as unsigned, since a huge one read as int64 would turn
        // negative. 2147483647 passes and 2147483648 is refused.
        if (a.is_number_unsigned() ? a.get<std::uint64_t>() > INT32_MAX
                                   : a.get<std::int64_t>() < INT32_MIN || a.get<std::int64_t>() > INT32_MAX)
            return error = "argument " + a.dump() + " does not fit an integer", false;
        out = Arg::ofInt(a.get<int>());
    } else if (a.is_number()) {
        double d = a.get<double>();
        // Checked before narrowing, because converting a double such as 1e39, beyond float's
        // range, is undefined.
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
            return error = "argument " + a.dump() + " is out of the range of a number", false;
        out = Arg::ofFloat(float(d));
    } else if (a.is_string()) out = Arg::ofString(a.get<std::string>());
    else return error = "unsupported argument " + a.dump(), false;
    return true;
}

// For 12 with limits 0 and 10 and unit m: "12 is out of range: expected 0..10 m".
std::string outOfRange(const FieldInfo& f, double v) {
    return fmt::format("{:g} is out of range: expected {:g}..{:g}{}{}", v, f.min, f.max, f.unit.empty() ? "" : " ",
                       f.unit);
}

}  // namespace detail

void FieldCodec<Color>::load(Color& c, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The digits are checked first, so stoi cannot throw. "#FF8000" gives 1, 128/255 (about
        // 0.5), 0 and an alpha of 1.
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto hex = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f; };
            c = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
            return;
        }
        return ctx.error("expected a colour \"#RRGGBB\" or [r, g, b, a], got " + j.dump());
    }
    float f[4] = {1, 1, 1, 1};
    if (detail::loadFloats<4>(f, j, ctx, 3)) c = {f[0], f[1], f[2], f[3]};
}

SceneObject* TemplateRef::get() const { return root.get(); }

void FieldCodec<TemplateRef>::load(TemplateRef& t, const Json& j, LoadContext& ctx) {
    // Null clears the reference. A context without a template loader reports every name as
    // unknown.
    if (j.is_null()) {
        t = {};
        return;
    }
    if (!j.is_string()) return ctx.error("expected a template name, got " + j.dump());
    t.name = j.get<std::string>();
    SceneObject* root = ctx.loadTemplate ? ctx.loadTemplate(t.name) : nullptr;
    if (!root) return ctx.error("unknown template \"" + t.name + "\"");
    t.root = Ref<SceneObject>(root);
}

}  // namespace engine
