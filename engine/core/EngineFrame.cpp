#include "engine/core/Engine.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/EngineInternals.h"
#include "engine/core/MainThread.h"

namespace engine {

using detail::g_current;

// ---------------------------------------------------------------- frames

void Engine::runStarts() {
    auto& ps = in_->pendingStart;
    if (ps.empty()) return;
    // Those not yet active stay, in order, compacted in place: a disabled
    // component waits here frame after frame. Start may file new ones at
    // the end; they run in this same sweep.
    size_t kept = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        Handle h = ps[i];
        auto* c = static_cast<Component*>(Object::resolve(h));
        if (!c || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            ps[kept++] = h;
            continue;
        }
        c->started_ = true;
        c->Start();
    }
    ps.resize(kept);
}

void Engine::updateAll(ComponentStep which) {
    auto& list = in_->stepLists[int(which)];
    size_t n = list.size();
    ++in_->updating;
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !c->started_ || !c->enabled_ || c->pendingDestroy_ || !c->owner_->activeInHierarchy_) continue;
        switch (which) {
            case ComponentStep::FixedUpdate: c->FixedUpdate(); break;
            case ComponentStep::Update: c->Update(); break;
            case ComponentStep::LateUpdate: c->LateUpdate(); break;
            case ComponentStep::Count: break;
        }
    }
    --in_->updating;
}

void Engine::runHooks(Phase p) {
    // A hook added or removed by a hook takes effect from the next run: the
    // list is never changed in place, so this run's holds its own reference.
    std::shared_ptr<const std::vector<Internals::Hook>> list = in_->hooks[int(p)];
    if (!list) return;
    for (auto& h : *list) h.fn();
}

Engine::HookId Engine::addHook(Phase p, std::function<void()> fn, int order) {
    auto& slot = in_->hooks[int(p)];
    auto hs = slot ? std::make_shared<std::vector<Internals::Hook>>(*slot) : std::make_shared<std::vector<Internals::Hook>>();
    int id = in_->nextHook++;
    Internals::Hook h{id, order, std::move(fn)};
    auto it = std::upper_bound(hs->begin(), hs->end(), order, [](int o, const Internals::Hook& x) { return o < x.order; });
    hs->insert(it, std::move(h));
    slot = std::move(hs);
    return id;
}

void Engine::removeHook(HookId id) {
    for (auto& slot : in_->hooks) {
        if (!slot) continue;
        auto match = [id](const Internals::Hook& h) { return h.id == id; };
        if (std::none_of(slot->begin(), slot->end(), match)) continue;
        auto hs = std::make_shared<std::vector<Internals::Hook>>(*slot);
        std::erase_if(*hs, match);
        slot = hs->empty() ? nullptr : std::move(hs);
    }
}

size_t Engine::serviceSlotFor(const std::type_info& t) {
    // A type by its name, so each library's copy of its type_info finds
    // the same slot; a type of an unnamed namespace by its type_info, since
    // two files may each have their own of one name (and not every compiler
    // marks such names apart).
    static std::map<std::string, size_t> byName;
    static std::map<const std::type_info*, size_t> local;
    const std::string_view name = t.name();
    const size_t next = byName.size() + local.size();
    if (name.find("_GLOBAL__N_") != std::string_view::npos) return local.emplace(&t, next).first->second;
    return byName.emplace(std::string(name), next).first->second;
}

void Engine::Step() {
    Engine* prev = g_current;
    g_current = this;
    double forced = nextStep_;
    nextStep_ = -1;
    if (auto* m = manualClock()) m->advance(forced >= 0 ? forced : cfg_.frameTime);
    double now = clock_->now();
    double real = forced >= 0 ? forced : now - lastClock_;
    lastClock_ = now;
    if (real < 0) real = 0;
    if (real > 1.0 / 3.0) real = 1.0 / 3.0;  // a long stall counts as a third of a second
    frameStep_ = real;
    unscaledDelta_ = float(real);
    realTime_ += real;
    delta_ = float(real * timeScale_);
    gameTime_ += real * timeScale_;
    ++frame_;

    runHooks(Phase::FrameBegin);
    MainThread::drain();

    accumulator_ += real * timeScale_;
    int steps = 0;
    while (accumulator_ + 1e-9 >= fixedDelta_ && steps < cfg_.maxFixedStepsPerFrame) {
        runStarts();
        inFixed_ = true;
        fixedTime_ += fixedDelta_;
        updateAll(ComponentStep::FixedUpdate);
        runHooks(Phase::FixedStep);
        inFixed_ = false;
        in_->runFixedWaiters();
        accumulator_ -= fixedDelta_;
        ++steps;
    }
    if (steps == cfg_.maxFixedStepsPerFrame && accumulator_ > fixedDelta_) accumulator_ = fixedDelta_;

    runStarts();
    updateAll(ComponentStep::Update);
    in_->runDue();
    runHooks(Phase::AfterUpdate);
    runHooks(Phase::Animation);
    updateAll(ComponentStep::LateUpdate);
    processDestroys();
    processSceneLoad();
    runHooks(Phase::EndOfFrame);
    if (renderEnabled_) runHooks(Phase::Render);
    g_current = prev ? prev : this;
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !quit_; ++i) Step();
}

void Engine::RunFor(double seconds) {
    // The small slack absorbs rounding: sixty steps of 1/60 s may add up to just under 1, which
    // would otherwise cost an extra frame.
    double end = realTime_ + seconds - 1e-9;
    while (realTime_ < end && !quit_) Step();
}

void Engine::SendApplicationPause(bool paused) {
    auto list = in_->components;
    for (Component* c : list)
        if (c && c->awoken_ && !c->pendingDestroy_) c->OnApplicationPause(paused);
    // Resuming notifies the components but runs no hooks.
    if (paused) runHooks(Phase::ApplicationPause);
}

void Engine::SendApplicationQuit() {
    auto list = in_->components;
    for (Component* c : list)
        if (c && c->awoken_ && !c->pendingDestroy_) c->OnApplicationQuit();
    runHooks(Phase::ApplicationQuit);
}

void Engine::After(double seconds, std::function<void()> fn, bool realTime) {
    uint64_t id = in_->nextId++;
    in_->timers[id] = std::move(fn);
    double base = realTime ? realTime_ : gameTime_;
    // Without a delay, the next frame is stored as the earliest one: After(0) in frame 10 stores
    // 11. Timers due at the same moment are ordered by seq, first made first.
    Internals::Timed t{base + seconds, in_->seq++, id, 0, seconds <= 0 ? frame_ + 1 : 0, 2};
    (realTime ? in_->realQueue : in_->gameQueue).push(t);
}

}  // namespace engine
