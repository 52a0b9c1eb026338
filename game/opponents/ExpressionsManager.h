#pragma once
// The face of an opponent: a set of expression objects of which one is
// shown at a time (idle, pain while grabbed, dead once thrown).
#include <vector>

#include "engine/Prelude.h"

class ExpressionsManager : public Component {
public:
    static void reflect(Reflector<ExpressionsManager>& r);

    bool showOnAwake = true;
    std::vector<Ref<SceneObject>> idleExpressions;
    std::vector<Ref<SceneObject>> painExpressions;
    std::vector<Ref<SceneObject>> deadExpressions;
    Ref<SceneObject> currentExpression;  // internal: the face now shown

    // Hides the current face, shows a uniformly drawn one of `expressionType`.
    void SetExpression(const std::vector<Ref<SceneObject>>& expressionType);
    void ShowDeadExpression() { SetExpression(deadExpressions); }
    void ShowGrabingExpression() { SetExpression(painExpressions); }
    Routine ExpressingIdle();

    void Awake() override;
};
