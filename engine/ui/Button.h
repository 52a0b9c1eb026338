#pragma once
// A pressable control: a press that starts and ends over it calls onClick
// (bindings set in content: target, method, optional argument).
#include "engine/core/Event.h"
#include "engine/core/PersistentEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    PersistentEvent<> onClick;

    static void reflect(Reflector<Button>& r);
    void OnPointerUp(Vec2 p, bool inside) override;
    // Clicks as the pointer would (when interactable and active).
    void Press();
    // Every click of every button, before its bindings run (the click sound).
    static Event<Button&>& onAnyClick();
};

}  // namespace engine
