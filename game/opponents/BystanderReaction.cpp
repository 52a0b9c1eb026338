/*
 * Hears the engine's opponentDown from Awake until OnDestroy and narrows the falls to those its
 * own opponent should flinch at.
 */
#include "game/opponents/BystanderReaction.h"

#include "engine/animation/AnimationClip.h"
#include "game/flow/GameState.h"
#include "game/flow/LevelManager.h"
#include "game/opponents/OpponentScript.h"

void BystanderReaction::reflect(Reflector<BystanderReaction>& r) {
    r.field("reaction", &BystanderReaction::reaction).field("radius", &BystanderReaction::radius);
}

void BystanderReaction::Awake() { GameState::of(engine()).opponentDown.add(this, &BystanderReaction::OnOpponentDown); }

void BystanderReaction::OnDestroy() { GameState::of(engine()).opponentDown.remove(this, &BystanderReaction::OnOpponentDown); }

void BystanderReaction::OnOpponentDown(OpponentScript& fallen) {
    OpponentScript* self = GetComponent<OpponentScript>();
    // The event also reaches the fallen opponent itself, and the subscription outlasts a disable,
    // so both are checked here.
    if (!self || self == &fallen || self->isDead || self->isRagdoll() || !reaction || !isActiveAndEnabled()) return;
    // The event is shared by the whole engine, so falls under another level are dropped.
    if (self->GetComponentInParent<LevelManager>() != fallen.GetComponentInParent<LevelManager>()) return;
    if (glm::distance(self->bodyCentre(), fallen.bodyCentre()) > radius) return;
    self->PlayReactionAnimation(reaction);
}
