#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace engine {

class Component;
class Engine;
class Transform;
class Scene;

// An object of a scene: name, tag, layer, active flag, a Transform and
// components. Owned by its scene (or, for templates, by the template store).
class SceneObject : public Object {
public:
    ~SceneObject() override;

    // The engine that made it (objects never move between engines).
    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    // Changing the layer refilters physics bodies at once.
    void setLayer(int layer);

    Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Takes effect at once: components get OnEnable/OnDisable, routines stop.
    void SetActive(bool on);

    // A template's object: never active, never updated, copied by Instantiate.
    bool isTemplate() const { return isTemplate_; }
    Scene* scene() const { return scene_; }

    // Adds a component; runs its Awake (and OnEnable when active) at once.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(typeOf<T>()));
    }
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(typeOf<T>()));
    }
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (matches(*c, typeOf<T>())) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    // GetComponents without the list: for loops that run every frame.
    template <class T, class F>
    void ForEachComponent(F&& f) const {
        for (auto& c : components_)
            if (matches(*c, typeOf<T>())) f(static_cast<T*>(c.get()));
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInChildren(typeOf<T>(), includeInactive));
    }
    Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect(typeOf<T>(), includeInactive, &out, [](void* list, Component* c) {
            static_cast<std::vector<T*>*>(list)->push_back(static_cast<T*>(c));
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        return static_cast<T*>(GetComponentInParent(typeOf<T>()));
    }
    Component* GetComponentInParent(const TypeInfo& type) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Child by path relative to this object ("Arm/Crosshair"), or null.
    SceneObject* Find(std::string_view path) const;
    std::string path() const;

    static bool matches(const Component& c, const TypeInfo& t);
    // Raised by setLayer after the layer changed (physics refilters bodies).
    static Event<SceneObject&>& onLayerChanged();

private:
    friend class Engine;
    friend struct ContentBuild;
    friend class Transform;
    friend class Component;
    SceneObject();
    // Visits the matching components of the subtree in hierarchy order
    // until visit returns false; false when it stopped early.
    using Visit = bool (*)(void* ctx, Component* c);
    void collect(const TypeInfo& t, bool includeInactive, void* ctx, Visit visit) const;
    bool walk(const TypeInfo& t, bool includeInactive, void* ctx, Visit visit) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    Scene* scene_ = nullptr;
    Engine* engine_ = nullptr;
    uint32_t storeIndex_ = 0;  // position in the engine's object store
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
