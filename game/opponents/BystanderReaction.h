#pragma once
// A standing opponent flinches when one near it in its level goes down:
// its opponent's reaction clip, once per fall (the fall a player caused
// reads on the faces of the ones still standing).
#include "engine/Prelude.h"

namespace engine {
class AnimationClip;
}

class OpponentScript;

class BystanderReaction : public Component {
public:
    static void reflect(Reflector<BystanderReaction>& r);

    Asset<AnimationClip> reaction;  // played through OpponentScript::PlayReactionAnimation
    float radius = 4;               // metres between the two bodies' centres

    void Awake() override;
    void OnDestroy() override;

private:
    void OnOpponentDown(OpponentScript& fallen);
};
