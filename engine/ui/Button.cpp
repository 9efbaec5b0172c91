/*
 * Chooses the graphic that shows the button's state and writes the matching tint into it; not
 * being interactable outranks a press.
 */
#include "engine/ui/Button.h"

#include "engine/GameObject.h"

namespace engine {

Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Button::ApplyTint() {
    Graphic* g = Target();
    if (!g) return;
    if (!interactable) g->stateTint = disabledColor;
    else if (IsPressed()) g->stateTint = pressedColor;
    else g->stateTint = normalColor;
}

void Button::OnDisable() {
    // Forgets the press, so a button enabled again does not start out held.
    pressed_ = over_ = false;
    ApplyTint();
}

}  // namespace engine
