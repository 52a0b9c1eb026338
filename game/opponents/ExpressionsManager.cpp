#include "game/opponents/ExpressionsManager.h"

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
    // Copy first: the caller may pass one of our own lists, and hiding a face
    // runs OnDisable code that could touch them.
    std::vector<Ref<SceneObject>> faces = expressionType;
    if (SceneObject* shown = currentExpression.get()) shown->SetActive(false);
    if (faces.empty()) {
        Log::warningf("{}: no expression to show", path());
        currentExpression.reset();
        return;
    }
    Ref<SceneObject> pick = faces[size_t(Random::Range(0, int(faces.size())))];
    currentExpression = pick;
    if (SceneObject* face = pick.get()) face->SetActive(true);
}

Routine ExpressionsManager::ExpressingIdle() {
    co_await WaitForSeconds{1.0};
    SetExpression(idleExpressions);
    co_await WaitForSeconds{2.0};
    if (SceneObject* face = currentExpression.get()) face->SetActive(false);
}
