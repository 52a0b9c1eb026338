#pragma once
#include <functional>

namespace engine {

// Continuations of services that finish later run here, on the game thread,
// drained once per frame at its start by the engine that was running when
// they were posted. A post names the engine whose frame (or set-up)
// runs, so it must come from the game thread, as every post does.
class MainThread {
public:
    static void post(std::function<void()> fn);
    // Runs what is queued now (not what those calls post); returns how many ran.
    static int drain();
    static size_t pending();
};

}  // namespace engine
