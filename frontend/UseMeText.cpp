#include "frontend/UseMeText.h"

#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"

namespace {
constexpr engine::Color kBlinkRed = engine::Color::Hex(0xff5a5f);

engine::Graphic* GraphicOf(engine::RectTransform* rect) {
    return rect ? rect->gameObject()->GetComponent<engine::Graphic>() : nullptr;
}
}  // namespace

void UseMeText::OnEnable() {
    // Every tween is owned by its rect, so hiding the hint can stop them all
    // by rect; each cycle restarts from the value found when it was shown.
    if (auto* text = textTransform.get())
        if (auto* g = GraphicOf(text)) engine::DOColor(g, kBlinkRed, 0.5f).SetLoops(-1).SetTarget(text);
    if (auto* pic = rectTransform.get()) {
        if (auto* g = GraphicOf(pic)) engine::DOColor(g, kBlinkRed, 0.8f).SetLoops(-1).SetTarget(pic);
        engine::DOAnchorPosY(pic, 8, 0.5f).SetLoops(-1);
    }
}

void UseMeText::OnDisable() {
    if (auto* pic = rectTransform.get(); pic && engine::Tweens::IsTweening(pic)) engine::Tweens::Kill(pic);
    if (auto* text = textTransform.get(); text && engine::Tweens::IsTweening(text)) engine::Tweens::Kill(text);
}
