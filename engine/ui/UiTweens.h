#pragma once
#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {

class RectTransform;
class Graphic;
class UIImage;
class SpriteRenderer;

// Tweens of UI rects, UI colours and sprite colours on top of the generic
// tween API. The target (for Tweens::Kill / IsTweening) is the component
// passed in, so destroying it ends the tween. Values are read when the tween
// starts. Units: anchored positions and sizes in canvas units (y up, see
// RectTransform), colours 0..1.

Tween& DOAnchorPos(RectTransform* rect, Vec2 end, float duration);
Tween& DOAnchorPosX(RectTransform* rect, float endX, float duration);
Tween& DOAnchorPosY(RectTransform* rect, float endY, float duration);
Tween& DOSizeDelta(RectTransform* rect, Vec2 end, float duration);
/// Local scale of the rect's object (target: the rect).
Tween& DOScale(RectTransform* rect, Vec3 end, float duration);
Tween& DOScale(RectTransform* rect, float uniformEnd, float duration);

/// Colour (alpha included) of a Text, UIImage or RawImage.
Tween& DOColor(Graphic* graphic, Color end, float duration);
/// Alpha only.
Tween& DOFade(Graphic* graphic, float endAlpha, float duration);
Tween& DOColor(SpriteRenderer* sprite, Color end, float duration);
Tween& DOFade(SpriteRenderer* sprite, float endAlpha, float duration);

Tween& DOFillAmount(UIImage* image, float end, float duration);

}  // namespace engine
