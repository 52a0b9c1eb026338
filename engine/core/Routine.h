#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the
// engine's scheduler. Write them as member functions returning Routine:
//
//   Routine Extend() { co_await WaitForSeconds{0.5}; ... }
//   StartCoroutine(Extend());
//
// GCC 12: keep awaitables trivially destructible, build WaitUntil
// predicates as named locals first, pass routine parameters by value.
#include <coroutine>
#include <cstdint>
#include <exception>

#include "engine/core/FramePool.h"

namespace engine {

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, FixedUpdate, Until };

// A non-owning predicate reference, trivially destructible.
struct PredicateRef {
    const void* obj = nullptr;
    bool (*call)(const void*) = nullptr;
    bool operator()() const { return call(obj); }
};

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double deadline = 0;
        PredicateRef until;
        std::exception_ptr error;

        // Frames from the pool: a routine started every frame allocates nothing.
        static void* operator new(std::size_t n) { return FramePool::allocate(n); }
        static void operator delete(void* p, std::size_t n) noexcept { FramePool::release(p, n); }

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the frame to the scheduler.
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

// Handle returned by StartCoroutine; zero means none.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Coroutine&) const = default;
};

namespace detail {
double gameTimeNow();
double realTimeNow();
}  // namespace detail

// Waits this many seconds of game time (scaled; frozen while timeScale is 0).
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::GameTime;
        h.promise().deadline = detail::gameTimeNow() + seconds;
    }
    void await_resume() const noexcept {}
};
// Waits this many seconds of real time (not scaled).
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::RealTime;
        h.promise().deadline = detail::realTimeNow() + seconds;
    }
    void await_resume() const noexcept {}
};
// Resumes after the next frame's Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};
// Resumes after the next physics step.
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::FixedUpdate; }
    void await_resume() const noexcept {}
};
// Resumes after an Update in which pred() is true. `pred` must outlive the
// wait: make it a named local of the routine.
struct WaitUntil {
    PredicateRef pred;
    template <class F>
    explicit WaitUntil(const F& f) : pred{&f, [](const void* o) { return (*static_cast<const F*>(o))(); }} {}
    bool await_ready() const noexcept { return pred(); }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Until;
        h.promise().until = pred;
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
