#pragma once
// Named assets (materials, meshes, clips, sounds, sprites) loaded once by a
// loader that the owning module registers, shared by every user.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

namespace engine {

template <class T>
struct Asset {
    std::string name;
    std::shared_ptr<T> ptr;
    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return bool(ptr); }
};

class Assets {
public:
    // loader(name, error) returns the asset or null after writing error.
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const std::string& name, std::string& error)>;

    template <class T>
    static void registerLoader(std::string kind, Loader<T> loader) {
        auto& e = entry(typeid(T));
        e.kind = std::move(kind);
        e.load = [loader](const std::string& n, std::string& err) -> std::shared_ptr<void> { return loader(n, err); };
        if constexpr (std::is_move_assignable_v<T>)
            e.assign = [](void* to, void* from) { *static_cast<T*>(to) = std::move(*static_cast<T*>(from)); };
    }
    // Cached by type and name; null (and error set) when it cannot be loaded.
    template <class T>
    static std::shared_ptr<T> load(const std::string& name, std::string* error = nullptr) {
        return std::static_pointer_cast<T>(loadErased(typeid(T), name, error));
    }
    template <class T>
    static Asset<T> get(const std::string& name, std::string* error = nullptr) {
        return Asset<T>{name, load<T>(name, error)};
    }
    // Puts an asset made in code into the cache under a name.
    template <class T>
    static void put(const std::string& name, std::shared_ptr<T> a) {
        entry(typeid(T)).cache[name] = std::move(a);
    }
    static std::string kindOf(std::type_index t);
    // Loads by the kind a loader registered ("material", "clip", ...), for
    // tools that check every asset file without knowing its type.
    static bool loadKind(const std::string& kind, const std::string& name, std::string& error);
    static void clearCache();
    // Loads an asset of a kind again from its file. On success the cache
    // holds the new one; with `inPlace` (plain data such as materials and
    // clips) it is moved into the object already shared, so its users see
    // it at once. On failure the cached one stays and error says why.
    static bool reloadKind(const std::string& kind, const std::string& name, bool inPlace, std::string& error);

private:
    struct Entry {
        std::string kind;
        std::function<std::shared_ptr<void>(const std::string&, std::string&)> load;
        std::function<void(void* to, void* from)> assign;  // move-assignment, where the type has one
        std::map<std::string, std::shared_ptr<void>> cache;
    };
    static Entry& entry(std::type_index t);
    static std::shared_ptr<void> loadErased(std::type_index t, const std::string& name, std::string* error);
};

}  // namespace engine
