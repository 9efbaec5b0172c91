#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class RectTransform;

/// Base of every drawn UI element: a colour (alpha included) and whether the
/// element takes pointer input. Drawing needs no material: a graphic turns
/// itself into textured quads (BuildQuads) which are drawn straight through
/// engine::Graphics. The element's rectangle is the RectTransform on the same
/// object; without one nothing is drawn.
class Graphic : public Component {
public:
    Color color = Color::White();
    /// Takes pointer input: the hit test stops at it (and the nearest
    /// Button/Slider/PointerHandler at or above it gets the press). Alpha
    /// does not matter: a fully transparent target still blocks.
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// color times the state tint of a Button that drives this graphic.
    Color DrawColor() const { return MultiplyColor(color, stateTint); }
    /// Active, enabled, has a rect and a visible colour.
    bool IsVisible() const;

    /// Appends the quads this graphic draws this frame (canvas units).
    virtual void BuildQuads(std::vector<UIQuad>& out) = 0;
    /// Name used by UI dumps ("Image", "Text", ...).
    virtual const char* TypeName() const = 0;
    /// Builds and draws.
    void Draw();

    /// Set by a Button that targets this graphic (normal/pressed/disabled).
    Color stateTint = Color::White();
};

}  // namespace engine
