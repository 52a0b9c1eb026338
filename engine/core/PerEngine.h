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

template <class T, class Owner, int N = 0>
class PerEngine {
public:
    PerEngine() = default;
    PerEngine(const PerEngine&) = delete;
    PerEngine& operator=(const PerEngine&) = delete;

    static T& of(Engine& engine) { return engine.service<Slot>().value; }
    T& value() const { return of(Engine::current()); }
    operator T&() const { return value(); }
    PerEngine& operator=(const T& v) {
        value() = v;
        return *this;
    }
    // `name = {}` (and `= nullptr`): back to a fresh value.
    PerEngine& operator=(std::nullptr_t) {
        value() = T{};
        return *this;
    }
    // A handle (Ref) also reads as its target.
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

private:
    // The engine's copy, one service per (T, Owner, N).
    struct Slot {
        explicit Slot(Engine&) {}
        T value{};
    };
};

}  // namespace engine
