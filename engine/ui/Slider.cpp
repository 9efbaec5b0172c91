/*
 * Keeps a number within a range and mirrors it in the anchors of the fill and handle. Pointer and
 * normalized input both end in SetValue, the one path that raises the event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

float Slider::Clamped(float v) const {
    // The ends are sorted, so minValue may exceed maxValue for a reversed slider.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) {
    float before = value();
    value_ = Clamped(v);
    // Moved before the event, so listeners find the rects already in place.
    UpdateVisuals();
    if (value_ != before) onValueChanged.Raise(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamped(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (std::fabs(maxValue - minValue) < 1e-12f) return 0;
    // Works reversed too: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return Clamp((value() - minValue) / (maxValue - minValue), 0, 1);
}

void Slider::SetNormalizedValue(float t) { SetValue(Lerp(minValue, maxValue, Clamp(t, 0, 1))); }

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

void Slider::SetValueFromPointer(Vec2 canvasPoint) {
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.get()) track = h->ParentRect();
    if (!track)
        if (RectTransform* f = fillRect.get()) track = f->ParentRect();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Rect r = track->LocalRect();
    if (r.width <= 0) return;
    Vec2 local = track->CanvasToLocal(canvasPoint);
    // r.x is the track's left edge: at -100 with width 200, a local x of 50 gives 0.75.
    SetNormalizedValue((local.x - r.x) / r.width);
}

}  // namespace engine
