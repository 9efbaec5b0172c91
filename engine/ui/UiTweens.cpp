/*
 * Each function hands Tweens::To a getter and a setter for one field of a component, and returns
 * the tween so that the caller can chain settings and callbacks. The component is captured as a
 * raw pointer and is also the tween's target, so the lambdas rely on the tween ending when the
 * component is destroyed.
 */
#include "engine/ui/UiTweens.h"

#include <cassert>

#include "engine/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"

namespace engine {

Tween& DOAnchorPos(RectTransform* rect, Vec2 end, float duration) {
    // The check is an assert, which NDEBUG builds drop, so callers must make sure of the pointer
    // themselves. The same holds for the functions below.
    assert(rect && "DOAnchorPos needs a RectTransform (did GetComponent<RectTransform>() return null?)");
    return Tweens::To(
        rect, [rect] { return rect->anchoredPosition; }, [rect](Vec2 v) { rect->anchoredPosition = v; }, end, duration);
}

// Writes x alone and leaves y to whatever else moves the rect.
Tween& DOAnchorPosX(RectTransform* rect, float endX, float duration) {
    assert(rect && "DOAnchorPosX needs a RectTransform");
    return Tweens::To(
        rect, [rect] { return rect->anchoredPosition.x; }, [rect](float v) { rect->anchoredPosition.x = v; }, endX, duration);
}

Tween& DOAnchorPosY(RectTransform* rect, float endY, float duration) {
    assert(rect && "DOAnchorPosY needs a RectTransform");
    return Tweens::To(
        rect, [rect] { return rect->anchoredPosition.y; }, [rect](float v) { rect->anchoredPosition.y = v; }, endY, duration);
}

Tween& DOSizeDelta(RectTransform* rect, Vec2 end, float duration) {
    assert(rect && "DOSizeDelta needs a RectTransform");
    return Tweens::To(
        rect, [rect] { return rect->sizeDelta; }, [rect](Vec2 v) { rect->sizeDelta = v; }, end, duration);
}

Tween& DOScale(RectTransform* rect, Vec3 end, float duration) {
    assert(rect && rect->gameObject() && "DOScale needs a RectTransform on an object");
    // The scale belongs to the object's transform, so the lambdas hold the object while the target
    // stays the rect; killing tweens by the rect still finds this one.
    GameObject* go = rect->gameObject();
    return Tweens::To(
        rect, [go] { return go->transform.localScale; }, [go](Vec3 v) { go->transform.localScale = v; }, end, duration);
}

Tween& DOScale(RectTransform* rect, float uniformEnd, float duration) {
    return DOScale(rect, Vec3{uniformEnd, uniformEnd, uniformEnd}, duration);
}

// Writes all four channels at each step, so a DOFade running on the same graphic would compete for
// the alpha.
Tween& DOColor(Graphic* graphic, Color end, float duration) {
    assert(graphic && "DOColor needs a Graphic");
    return Tweens::To(
        graphic, [graphic] { return graphic->color; }, [graphic](Color c) { graphic->color = c; }, end, duration);
}

Tween& DOFade(Graphic* graphic, float endAlpha, float duration) {
    assert(graphic && "DOFade needs a Graphic");
    return Tweens::To(
        graphic, [graphic] { return graphic->color.a; }, [graphic](float a) { graphic->color.a = a; }, endAlpha, duration);
}

Tween& DOColor(SpriteRenderer* sprite, Color end, float duration) {
    assert(sprite && "DOColor needs a SpriteRenderer");
    return Tweens::To(
        sprite, [sprite] { return sprite->color; }, [sprite](Color c) { sprite->color = c; }, end, duration);
}

// Touches only the alpha, so the sprite's red, green and blue can change during the fade.
Tween& DOFade(SpriteRenderer* sprite, float endAlpha, float duration) {
    assert(sprite && "DOFade needs a SpriteRenderer");
    return Tweens::To(
        sprite, [sprite] { return sprite->color.a; }, [sprite](float a) { sprite->color.a = a; }, endAlpha, duration);
}

// The value is not limited here; UIImage::BuildQuads clamps it to 0..1 when drawing, so an easing
// that overshoots shows as empty or full.
Tween& DOFillAmount(UIImage* image, float end, float duration) {
    assert(image && "DOFillAmount needs a UIImage");
    return Tweens::To(
        image, [image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; }, end, duration);
}

}  // namespace engine
