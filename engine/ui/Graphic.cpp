/*
 * Turns a visible graphic into quads and submits them in the order BuildQuads appended them.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

bool Graphic::IsVisible() const {
    if (!isActiveAndEnabled() || !rectTransform()) return false;
    return DrawColor().a > 0.001f;
}

void Graphic::Draw() {
    if (!IsVisible()) return;
    // Reused between calls: drawing runs every frame.
    static std::vector<UIQuad> quads;
    // All graphics share this list, so a BuildQuads must not call Draw, and Draw must stay on one
    // thread.
    quads.clear();
    BuildQuads(quads);
    for (const UIQuad& q : quads) Graphics::DrawQuad(q.tex.get(), q.src, q.corners, q.tint);
}

}  // namespace engine
