/*
 * Swaps the face object an opponent shows. A request picks an index into a list and hands it to
 * show, which hides the old face, records the new one and activates it. SetExpression draws from
 * the global Random, the dead and pain faces from the looks generator in GameState.
 */
#include "game/opponents/ExpressionsManager.h"

#include <random>

#include "game/flow/GameState.h"

void ExpressionsManager::reflect(Reflector<ExpressionsManager>& r) {
    r.field("showOnAwake", &ExpressionsManager::showOnAwake)
        .field("idleExpressions", &ExpressionsManager::idleExpressions)
        .field("painExpressions", &ExpressionsManager::painExpressions)
        .field("deadExpressions", &ExpressionsManager::deadExpressions)
        .field("currentExpression", &ExpressionsManager::currentExpression)
        .method("ShowDeadExpression", &ExpressionsManager::ShowDeadExpression)
        .method("ShowGrabingExpression", &ExpressionsManager::ShowGrabingExpression);
}

void ExpressionsManager::Awake() {
    if (showOnAwake) SetExpression(idleExpressions);
}

void ExpressionsManager::SetExpression(const std::vector<Ref<SceneObject>>& expressionType) {
    // An empty list makes no draw; the 0 passed instead is not used as an index.
    show(expressionType, expressionType.empty() ? 0 : size_t(Random::Range(0, int(expressionType.size()))));
}

namespace {
// The distribution includes its upper bound, hence n - 1; with n = 0 that would wrap to the
// largest size_t, so 0 is returned without a draw.
size_t looksPick(Engine& e, size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(GameState::of(e).looks) : 0; }
}  // namespace

void ExpressionsManager::ShowDeadExpression() { show(deadExpressions, looksPick(engine(), deadExpressions.size())); }

void ExpressionsManager::ShowGrabingExpression() { show(painExpressions, looksPick(engine(), painExpressions.size())); }

void ExpressionsManager::show(const std::vector<Ref<SceneObject>>& expressionType, size_t pick) {
    // Copy first: the caller may pass one of our own lists, and hiding a face
    // runs OnDisable code that could touch them.
    std::vector<Ref<SceneObject>> faces = expressionType;
    if (SceneObject* shown = currentExpression.get()) shown->SetActive(false);
    if (faces.empty()) {
        Log::warningf("{}: no expression to show", path());
        currentExpression.reset();
        return;
    }
    Ref<SceneObject> chosen = faces[pick];
    // Recorded before activation, so code that SetActive runs already finds the new face here.
    currentExpression = chosen;
    if (SceneObject* face = chosen.get()) face->SetActive(true);
}

Routine ExpressionsManager::ExpressingIdle() {
    co_await WaitForSeconds{1.0};
    SetExpression(idleExpressions);
    co_await WaitForSeconds{2.0};
    // Read again after the wait, as another call may have changed the face in those two seconds.
    if (SceneObject* face = currentExpression.get()) face->SetActive(false);
}
