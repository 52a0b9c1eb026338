/*
 * Keeps callables from any thread in one mutex-guarded queue and runs them in posting order on the
 * thread that drains it.
 */
#include "engine/core/MainThread.h"

#include <deque>
#include <mutex>

namespace engine {
namespace {
std::mutex& mu() {
    static std::mutex m;
    return m;
}
std::deque<std::function<void()>>& queue() {
    static std::deque<std::function<void()>> q;
    return q;
}
}  // namespace

void MainThread::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> l(mu());
    queue().push_back(std::move(fn));
}

int MainThread::drain() {
    std::deque<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> l(mu());
        // Swapping the queue out lets callbacks run unlocked, so one may call post() without
        // deadlocking.
        now.swap(queue());
    }
    for (auto& f : now) f();
    return int(now.size());
}

size_t MainThread::pending() {
    std::lock_guard<std::mutex> l(mu());
    return queue().size();
}

}  // namespace engine
