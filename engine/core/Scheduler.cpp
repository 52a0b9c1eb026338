// Routines, delayed calls and timers of the engine.
#include <algorithm>
#include "engine/core/Engine.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/Log.h"

namespace engine {

// Takes over the coroutine frame and runs it at once up to its first suspension. If it has already
// finished or failed by then, the returned Coroutine is zero.
Coroutine Engine::Internals::start(Component* owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return {};
    uint64_t id = nextId++;
    RoutineRec& rec = routines[id];
    rec.h = h;
    rec.owner = owner;
    if (owner) ++owner->routineCount_;
    resume(id);
    return Coroutine{routines.count(id) ? id : 0};
}

void Engine::Internals::killRoutine(RoutineTable::iterator it) {
    Routine::Handle h = it->second.h;
    if (Component* o = it->second.owner; o && o->routineCount_ > 0) --o->routineCount_;
    // The record goes before the frame, so destructors that call back in no longer find this
    // routine. The iterator is invalid afterwards.
    routines.erase(it);
    if (h) h.destroy();  // may run destructors that call back into the engine
}

void Engine::Internals::stop(uint64_t id) {
    auto it = routines.find(id);
    if (it == routines.end()) return;
    // A routine stopping itself is still executing in its frame, which must not be destroyed yet;
    // resume sees the mark when control returns.
    if (it->second.running) {
        it->second.dead = true;  // destroyed once it suspends
        return;
    }
    killRoutine(it);
}

void Engine::Internals::stopAll(Component* owner) {
    // The count saves scanning the table. A null owner skips this test and stops the routines that
    // have no owner.
    if (owner && owner->routineCount_ == 0) return;
    // Ids are collected first because stop erases from the table being walked.
    std::vector<uint64_t> ids;
    for (auto& [id, r] : routines)
        if (r.owner == owner) ids.push_back(id);
    std::sort(ids.begin(), ids.end());  // start order, whatever the hash order
    for (uint64_t id : ids) stop(id);
}

void Engine::Internals::resume(uint64_t id) {
    auto it = routines.find(id);
    if (it == routines.end() || it->second.dead) return;
    it->second.running = true;
    // Runs the body until its next co_await, which records the wait in the promise, or until its
    // end.
    it->second.h.resume();
    it = routines.find(id);  // the map may have changed during the resume
    if (it == routines.end()) return;
    RoutineRec& r = it->second;
    r.running = false;
    auto& p = r.h.promise();
    // An escaped exception was stored by unhandled_exception; the routine is then at its final
    // suspension, so it is logged and destroyed here.
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            Log::errorf("{}: routine failed: {}", r.owner ? r.owner->path() : "?", e.what());
        } catch (...) {
            Log::errorf("{}: routine failed", r.owner ? r.owner->path() : "?");
        }
        killRoutine(it);
        return;
    }
    // final_suspend keeps a finished frame alive, so done() can be asked and the frame must be
    // destroyed explicitly.
    if (r.dead || r.h.done()) {
        killRoutine(it);
        return;
    }
    file(id);
}

void Engine::Internals::file(uint64_t id) {
    auto found = routines.find(id);
    if (found == routines.end()) return;
    RoutineRec& r = found->second;
    auto& p = r.h.promise();
    // A new token makes older queue entries for this id stale; they are dropped when their turn
    // comes.
    uint32_t token = ++r.token;
    long frame = engine.frameCount();
    r.frameFiled = frame;
    switch (p.wait) {
        case WaitKind::GameTime:
            // A deadline already reached waits for the next frame, or a routine looping on a zero
            // wait would keep runQueue busy forever. At time 3.0 in frame 120, waiting 0.5 files
            // 3.5 with no frame limit; waiting 0 files 3.0 with frame 121.
            gameQueue.push({p.deadline, seq++, id, token, p.deadline <= engine.gameTime() ? frame + 1 : 0, 0});
            break;
        case WaitKind::RealTime:
            realQueue.push({p.deadline, seq++, id, token, p.deadline <= engine.realTime() ? frame + 1 : 0, 0});
            break;
        case WaitKind::FixedUpdate: fixedWaiters.emplace_back(id, token); break;
        case WaitKind::Until: untilWaiters.emplace_back(id, token); break;
        case WaitKind::NextFrame:
        // A suspension that left the kind at None is resumed like NextFrame instead of being lost.
        case WaitKind::None: nextFrame.emplace_back(id, token); break;
    }
}

void Engine::Internals::runQueue(Heap& q, double now) {
    long frame = engine.frameCount();
    while (!q.empty()) {
        // Copied because the entry is popped before its work runs, and that work may push to the
        // same queue.
        Timed t = q.top();
        if (t.due > now || t.minFrame > frame) break;
        q.pop();
        if (t.kind == 0) {
            auto it = routines.find(t.id);
            if (it != routines.end() && it->second.token == t.token) resume(t.id);
        } else if (t.kind == 1) {
            runInvoke(t, q);
        } else {
            auto it = timers.find(t.id);
            if (it == timers.end()) continue;
            // Moved out and erased before the call, so the function can change the timers table
            // freely.
            auto fn = std::move(it->second);
            timers.erase(it);
            fn();
        }
    }
}

void Engine::Internals::runDue() {
    runQueue(gameQueue, engine.gameTime());
    runQueue(realQueue, engine.realTime());
    long frame = engine.frameCount();
    if (!nextFrame.empty()) {
        // The list is taken out first, since resumed routines append to nextFrame during the loop.
        auto list = std::move(nextFrame);
        nextFrame.clear();
        for (auto [id, token] : list) {
            auto it = routines.find(id);
            if (it == routines.end() || it->second.token != token) continue;
            // A routine filed in frame 10 is kept through that frame's sweep and resumed in frame
            // 11.
            if (it->second.frameFiled >= frame) {
                nextFrame.emplace_back(id, token);  // filed during this sweep: next frame
                continue;
            }
            resume(id);
        }
    }
    if (!untilWaiters.empty()) {
        auto list = std::move(untilWaiters);
        untilWaiters.clear();
        for (auto [id, token] : list) {
            auto it = routines.find(id);
            // This check must precede the predicate call: the predicate can live in the coroutine
            // frame, which is gone once the routine is stopped.
            if (it == routines.end() || it->second.token != token) continue;
            if (it->second.h.promise().until()) resume(id);
            else untilWaiters.emplace_back(id, token);
        }
    }
}

void Engine::Internals::runFixedWaiters() {
    if (fixedWaiters.empty()) return;
    // Routines that wait again while being resumed land in the fresh list and run at the next
    // call.
    auto list = std::move(fixedWaiters);
    fixedWaiters.clear();
    for (auto [id, token] : list) {
        auto it = routines.find(id);
        if (it != routines.end() && it->second.token == token) resume(id);
    }
}

void Engine::Internals::runInvoke(const Timed& t, Heap& q) {
    auto it = invokes.find(t.id);
    if (it == invokes.end()) return;  // cancelled
    auto* c = static_cast<Component*>(Object::resolve(it->second.component));
    // Copied because the record may be erased below, or by the called method.
    std::string method = it->second.method;
    // The next time counts from the due time, not from now, so missed calls are caught up: due
    // 1.0, rate 0.5 and now 2.2 run at 1.0, 1.5 and 2.0, then file 2.5.
    if (c && !c->isPendingDestroy() && it->second.rate > 0) {
        // Filed again before the call, so the call may cancel itself.
        q.push({t.due + it->second.rate, seq++, t.id, 0, 0, 1});
    } else {
        invokes.erase(it);
        if (c && c->invokeCount_ > 0) --c->invokeCount_;
    }
    // Runs on an inactive object or a disabled component too: only a destroy
    // or a cancel drops a delayed call (routines, unlike it, stop with their object).
    if (!c || c->isPendingDestroy()) return;
    c->SendMessage(method);
}

uint64_t Engine::Internals::addInvoke(Component* c, std::string method, double delay, double rate) {
    uint64_t id = nextId++;
    invokes[id] = InvokeRec{c->handle(), std::move(method), rate};
    ++c->invokeCount_;
    long frame = engine.frameCount();
    // A negative delay counts as zero, and either waits for the next frame. The token stays 0
    // because cancelling erases the record instead.
    gameQueue.push({engine.gameTime() + std::max(0.0, delay), seq++, id, 0, delay <= 0 ? frame + 1 : 0, 1});
    return id;
}

void Engine::Internals::cancelInvokes(Component* c, std::string_view method, bool all) {
    if (c->invokeCount_ == 0) return;
    Handle h = c->handle();
    // Only records are erased; their queue entries remain until runInvoke finds no record for
    // them.
    c->invokeCount_ -= uint32_t(
        std::erase_if(invokes, [&](const auto& kv) { return kv.second.component == h && (all || kv.second.method == method); }));
}

// An empty method asks about any delayed call. A one-shot call no longer counts while it runs, a
// repeating one does.
bool Engine::Internals::isInvoking(const Component* c, std::string_view method) const {
    if (c->invokeCount_ == 0) return false;
    Handle h = c->handle();
    for (auto& [id, r] : invokes)
        if (r.component == h && (method.empty() || r.method == method)) return true;
    return false;
}

}  // namespace engine
