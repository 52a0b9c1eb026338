#pragma once
// Base of long-lived services that exist once per engine and survive scene
// loads: `class AnalyticsManager : public GenericSingletonClass<AnalyticsManager>`.
// The first instance of each T in an engine wins; a later copy (one a
// reloaded scene brings along) destroys its whole object at its creation.
#include <string>

#include "engine/Prelude.h"

template <class T>
class GenericSingletonClass : public Component {
public:
    static void reflect(Reflector<GenericSingletonClass>&) {}

    // The registered instance of the engine now stepping (see Instance(Engine&)).
    static T* Instance() { return Instance(Engine::current()); }
    // The engine's registered instance; finds one in its loaded scenes, or
    // creates an object named after T with a T on it. Never logs, never fails.
    static T* Instance(Engine& engine) {
        if (T* t = live(engine)) return t;
        for (Component* found : engine.FindObjectsOfType(typeOf<T>(), false)) {
            T* c = static_cast<T*>(found);
            if (!c->isPendingDestroy() && !c->gameObject().isPendingDestroy()) {
                instance.of(engine) = Ref<T>(c);
                return c;
            }
        }
        SceneObject* o = engine.CreateObject(typeOf<T>().name);
        T* t = o->AddComponent<T>();  // runs Awake at once, which registers it
        if (!live(engine)) instance.of(engine) = Ref<T>(t);
        return instance.of(engine).get();
    }

    // Set-up at creation. A deriving class that extends it calls this first.
    void Awake() override {
        DontDestroyOnLoad(&gameObject());
        T* current = live(engine());
        if (current && current != static_cast<T*>(this)) {
            Destroy(&gameObject());
            return;
        }
        instance.of(engine()) = Ref<T>(static_cast<T*>(this));
    }

private:
    static T* live(Engine& engine) {
        T* t = instance.of(engine).get();
        return t && !t->isPendingDestroy() ? t : nullptr;
    }
    static inline PerEngine<Ref<T>, GenericSingletonClass> instance;
};
