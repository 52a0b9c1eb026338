#include "engine/core/MainThread.h"

#include <deque>
#include <mutex>

#include "engine/core/Engine.h"

namespace engine {
namespace {
struct Entry {
    uint32_t engine;  // HandleTable id of the engine that posted it (0: none)
    std::function<void()> fn;
};
std::mutex& mu() {
    static std::mutex m;
    return m;
}
std::deque<Entry>& queue() {
    static auto* q = new std::deque<Entry>();
    return *q;
}
uint32_t currentEngineId() {
    Engine* e = Engine::currentOrNull();
    return e ? e->handles().id() : 0;
}
}  // namespace

void MainThread::post(std::function<void()> fn) {
    uint32_t tag = currentEngineId();
    std::lock_guard<std::mutex> l(mu());
    queue().push_back({tag, std::move(fn)});
}

int MainThread::drain() {
    // Each engine runs its own continuations (and those posted with none):
    // two engines in one process never run each other's.
    uint32_t self = currentEngineId();
    std::deque<Entry> now;
    {
        std::lock_guard<std::mutex> l(mu());
        if (queue().empty()) return 0;  // most frames: no continuation, no allocation
        std::deque<Entry> keep;
        for (Entry& e : queue()) {
            if (e.engine == 0 || e.engine == self) now.push_back(std::move(e));
            else if (HandleTable::find(e.engine)) keep.push_back(std::move(e));  // a gone engine's are dropped
        }
        queue().swap(keep);
    }
    for (auto& e : now) e.fn();
    return int(now.size());
}

size_t MainThread::pending() {
    std::lock_guard<std::mutex> l(mu());
    return queue().size();
}

}  // namespace engine
