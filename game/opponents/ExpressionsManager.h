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

    // Hides the current face, shows a uniformly drawn one of `expressionType`
    // (drawn from the game's generator, as the arm's grab and throw have).
    void SetExpression(const std::vector<Ref<SceneObject>>& expressionType);
    // The same, drawn from the looks stream: a counted-down opponent's dead
    // face and a dragged one's pain face leave the run's draws as they were.
    void ShowDeadExpression();
    void ShowGrabingExpression();
    Routine ExpressingIdle();

    void Awake() override;

private:
    void show(const std::vector<Ref<SceneObject>>& faces, size_t pick);
};
