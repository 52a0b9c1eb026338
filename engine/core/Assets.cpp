/*
 * Keeps one entry per C++ type, with its kind name, loader and cache, in a map shared by the whole
 * process. Loads go through loadErased, which looks in the cache first and stores successes only,
 * so a failed name is tried again at the next call. The calls by kind search the entries for that
 * name and then take the same route.
 */
#include "engine/core/Assets.h"

namespace engine {
namespace {
std::map<std::type_index, void*>& entries() {
    // The map is never deleted, so it stays usable while other static objects are destroyed at
    // exit.
    static auto* m = new std::map<std::type_index, void*>();
    return *m;
}
}  // namespace

Assets::Entry& Assets::entry(std::type_index t) {
    auto& m = entries();
    auto it = m.find(t);
    if (it == m.end()) it = m.emplace(t, new Entry()).first;
    return *static_cast<Entry*>(it->second);
}

std::shared_ptr<void> Assets::loadErased(std::type_index t, const std::string& name, std::string* error) {
    Entry& e = entry(t);
    auto it = e.cache.find(name);
    if (it != e.cache.end()) return it->second;
    std::string err;
    std::shared_ptr<void> p;
    if (!e.load) {
        err = "no loader for assets of this kind";
    } else {
        // Loaders check what they read; a fault one missed fails this asset only.
        try {
            p = e.load(name, err);
        } catch (const std::exception& ex) {
            p = nullptr;
            err = (e.kind.empty() ? std::string("asset") : e.kind) + " \"" + name + "\" cannot be loaded: " + ex.what();
        }
    }
    if (!p) {
        if (error) *error = err.empty() ? "unknown " + (e.kind.empty() ? std::string("asset") : e.kind) + " \"" + name + "\"" : err;
        return nullptr;
    }
    e.cache[name] = p;
    return p;
}

std::string Assets::kindOf(std::type_index t) { return entry(t).kind; }

bool Assets::loadKind(const std::string& kind, const std::string& name, std::string& error) {
    for (auto& [t, e] : entries())
        if (static_cast<Entry*>(e)->kind == kind) return loadErased(t, name, &error) != nullptr;
    error = "no loader for " + kind + " assets";
    return false;
}

bool Assets::reloadKind(const std::string& kind, const std::string& name, bool inPlace, std::string& error) {
    for (auto& [t, raw] : entries()) {
        auto* e = static_cast<Entry*>(raw);
        if (e->kind != kind) continue;
        auto it = e->cache.find(name);
        std::shared_ptr<void> old = it == e->cache.end() ? nullptr : it->second;
        // The old asset must leave the cache first, or loadErased would return it without calling
        // the loader.
        if (old) e->cache.erase(it);
        std::shared_ptr<void> fresh = loadErased(t, name, &error);
        if (!fresh) {
            if (old) e->cache[name] = old;  // the running asset stays
            return false;
        }
        if (old && inPlace && e->assign) {
            // The new value moves into the old object, so its users' pointers stay valid, and the
            // cache goes back to that object.
            e->assign(old.get(), fresh.get());
            e->cache[name] = old;
        }
        return true;
    }
    error = "no loader for " + kind + " assets";
    return false;
}

// Loaders stay registered, and an asset lives on while a user still holds its shared_ptr.
void Assets::clearCache() {
    for (auto& [t, e] : entries()) static_cast<Entry*>(e)->cache.clear();
}

}  // namespace engine
