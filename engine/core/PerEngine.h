#pragma once
// A class's static name for a value each engine keeps its own copy of:
//   static inline PerEngine<Ref<AdController>, AdController> instance;
// reads and writes the copy of the engine now stepping, so code keeps its
// static spelling while two engines in one process never share the value.
// Code that holds an engine (a component's engine()) names it: of(engine).
// Each copy is made with its engine's first use and goes with the engine.
// N tells apart two values of one type in one owner.
#include <cstddef>

#include "engine/core/Engine.h"

namespace engine {

// What a static name that stands for a value reads and writes as: the
// value itself, and a handle (Ref) also as its target. Derived gives
// value(), the copy of the engine now stepping.
template <class Derived, class T>
class EngineValueName {
public:
    operator T&() const { return value(); }
    Derived& operator=(const T& v) {
        value() = v;
        return self();
    }
    // `name = {}` (and `= nullptr`): back to a fresh value.
    Derived& operator=(std::nullptr_t) {
        value() = T{};
        return self();
    }
    auto get() const requires requires(const T& t) { t.get(); }
    { return value().get(); }
    auto operator->() const requires requires(const T& t) { t.get(); }
    { return value().get(); }
    auto& operator*() const requires requires(const T& t) { *t.get(); }
    { return *value().get(); }
    explicit operator bool() const requires requires(const T& t) { t.get(); }
    { return bool(value()); }
    void reset() requires requires(T& t) { t.reset(); }
    { value().reset(); }

protected:
    EngineValueName() = default;
    // A copy names the same value (`return GameManager::streak;` from a
    // lambda); assigning one name to another would be a silent no-op.
    EngineValueName(const EngineValueName&) = default;
    EngineValueName& operator=(const EngineValueName&) = delete;

private:
    T& value() const { return static_cast<const Derived&>(*this).value(); }
    Derived& self() { return static_cast<Derived&>(*this); }
};

template <class T, class Owner, int N = 0>
class PerEngine : public EngineValueName<PerEngine<T, Owner, N>, T> {
public:
    using EngineValueName<PerEngine, T>::operator=;
    static T& of(Engine& engine) { return engine.service<Slot>().value; }
    T& value() const { return of(Engine::current()); }

private:
    // The engine's copy, one service per (T, Owner, N).
    struct Slot {
        explicit Slot(Engine&) {}
        T value{};
    };
};

}  // namespace engine
