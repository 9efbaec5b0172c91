#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {

/// Raw pointer events for custom controls (a drag bar): onDown when a press
/// begins over this element, onDrag each frame the held pointer moved, onUp
/// on release (wherever it happens). Positions are canvas units, top-left
/// origin, y down (as Input). Takes part in the hit test with its rect.
class PointerHandler : public Component {
public:
    Event<Vec2> onDown;
    Event<Vec2> onDrag;
    Event<Vec2> onUp;
    /// A press is in progress on this handler.
    bool IsDragging() const { return dragging_; }

    void OnDisable() override;

private:
    friend struct UIInputAccess;
    bool dragging_ = false;
};

}  // namespace engine
