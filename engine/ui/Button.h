#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A clickable UI element. onClick fires on release when the press began on
/// this button and the release is over it too, while `interactable`. The
/// target graphic (default: the Graphic on the same object) is tinted:
/// normalColor, pressedColor while held over it, disabledColor when not
/// interactable (greyed and faded). A non-interactable button ignores input
/// but still blocks it for the hit test.
class Button : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor = {0.78f, 0.78f, 0.78f, 1};
    Color disabledColor = {0.55f, 0.55f, 0.55f, 0.6f};
    Event<> onClick;

    /// The graphic that is tinted: targetGraphic, else the one on this object.
    Graphic* Target() const;
    /// Held by the pointer and the pointer is over it.
    bool IsPressed() const { return pressed_ && over_; }
    /// Writes the state tint into the target graphic (done before every draw).
    void ApplyTint();

    void OnDisable() override;

private:
    friend struct UIInputAccess;
    bool pressed_ = false;  // a press began on it and is still held
    bool over_ = false;     // the pointer is over it
};

}  // namespace engine
