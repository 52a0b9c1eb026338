/*
 * Start looks up one Animator per object and launches the PopUps coroutine, which loops for good:
 * wait, draw an index, play the state, wait out its length, reset. The animators list keeps the
 * order of gameObjects, with an empty entry where the object or its animator is missing, so a draw
 * can land on an entry that shows nothing.
 */
#include "game/props/WhackAMole.h"

#include "engine/animation/Animator.h"

void WhackAMole::reflect(Reflector<WhackAMole>& r) {
    r.field("gameObjects", &WhackAMole::gameObjects)
        .field("minInterval", &WhackAMole::minInterval)
        .field("maxInterval", &WhackAMole::maxInterval);
}

void WhackAMole::Start() {
    animators.clear();
    for (auto& o : gameObjects) animators.emplace_back(o ? o->GetComponent<Animator>() : nullptr);
    // With no entries the draw in PopUps would have no valid index.
    if (animators.empty()) return;
    StartCoroutine(PopUps());
}

Routine WhackAMole::PopUps() {
    for (;;) {
        float wait = Random::Range(minInterval, maxInterval);
        co_await WaitForSeconds{wait};
        int i = Random::Range(0, int(animators.size()));
        Animator* a = animators[size_t(i)].get();
        float length = 0;
        if (a) {
            a->Play("whackamole");
            length = a->GetCurrentAnimatorStateInfo(0).length;
        }
        co_await WaitForSeconds{length};
        // Looked up again because the animator may have been destroyed during the wait.
        if ((a = animators[size_t(i)].get())) {
            a->setEnabled(false);
            a->setEnabled(true);
        }
        // Zero intervals and no clip: still at most one pop-up a frame.
        if (wait <= 0 && length <= 0) co_await NextFrame{};
    }
}
