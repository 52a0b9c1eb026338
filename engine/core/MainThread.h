#pragma once
#include <functional>

namespace engine {

// Continuations of services that finish later run here, on the game thread,
// drained once per frame at its start. post() may be called from any thread.
class MainThread {
public:
    static void post(std::function<void()> fn);
    // Runs what is queued now (not what those calls post); returns how many ran.
    static int drain();
    static size_t pending();
};

}  // namespace engine
