#pragma once
// Per-engine list of running tweens, advanced in Phase::AfterUpdate.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/animation/Ease.h"
#include "engine/animation/Tween.h"

namespace engine {

class TweenSystem {
public:
    explicit TweenSystem(Engine& e);
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;

    struct Entry {
        uint64_t id = 0;
        Ref<SceneObject> owner;
        bool hadOwner = false;
        int dims = 1;  // 1 float, 3 Vec3, 4 Color
        Vec4 from{0}, to{0};
        float seconds = 0, delay = 0, elapsed = 0;
        Ease ease = Ease::Linear;
        bool unscaled = false;
        int loops = 1;  // passes left to play (-1: for ever)
        bool pingPong = false, backwards = false;
        long startFrame = 0;
        bool dead = false;
        std::function<void(const Vec4&)> update;
        std::function<void()> complete;
    };

    Tween add(Entry e);
    Entry* find(uint64_t id);
    void cancel(uint64_t id, bool callOnComplete);
    void cancelAll(SceneObject* owner, bool callOnComplete);
    bool has(SceneObject* owner) const;
    int count() const;

    // One pass (the hook runs it every frame).
    void run();

private:
    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace engine
