#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// A horizontal value control (left = minValue, right = maxValue). The fill
/// rect stretches from the left of its parent to the value; the handle rect
/// is anchored at the value across its parent. A press and drag sets the
/// value from the pointer's x across the handle's parent rect (else the fill's
/// parent, else the slider's own rect).
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return Clamped(value_); }
    /// Clamps (and rounds with wholeNumbers); raises onValueChanged if it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    /// 0..1 between minValue and maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    /// Places the fill and handle for the current value (done before every draw).
    void UpdateVisuals();
    /// Sets the value from a canvas point (pointer press or drag).
    void SetValueFromPointer(Vec2 canvasPoint);

private:
    float Clamped(float v) const;
    float value_ = 0;
};

}  // namespace engine
