#pragma once
// Base of long-lived services that exist once per process and survive scene
// loads: `class AnalyticsManager : public GenericSingletonClass<AnalyticsManager>`.
// The first instance of each T wins; a later copy (one a reloaded scene
// brings along) destroys its whole object at its creation.
#include <string>

#include "engine/Prelude.h"

template <class T>
class GenericSingletonClass : public Component {
public:
    static void reflect(Reflector<GenericSingletonClass>&) {}

    // The registered instance; finds one in the loaded scenes, or creates an
    // object named after T with a T on it. Never logs, never fails.
    static T* Instance() {
        if (T* t = live()) return t;
        for (T* c : FindObjectsOfType<T>()) {
            if (!c->isPendingDestroy() && !c->gameObject().isPendingDestroy()) {
                instance = Ref<T>(c);
                return c;
            }
        }
        SceneObject* o = Engine::current().CreateObject(typeOf<T>().name);
        T* t = o->AddComponent<T>();  // runs Awake at once, which registers it
        if (!live()) instance = Ref<T>(t);
        return instance.get();
    }

    // Set-up at creation. A deriving class that extends it calls this first.
    void Awake() override {
        DontDestroyOnLoad(&gameObject());
        T* current = live();
        if (current && current != static_cast<T*>(this)) {
            Destroy(&gameObject());
            return;
        }
        instance = Ref<T>(static_cast<T*>(this));
    }

private:
    static T* live() {
        T* t = instance.get();
        return t && !t->isPendingDestroy() ? t : nullptr;
    }
    static inline Ref<T> instance;
};
