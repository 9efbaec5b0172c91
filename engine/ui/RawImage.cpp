/*
 * Emits one quad showing the chosen part of the texture, or none without a rect, a texture or a
 * positive size.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::BuildQuads(std::vector<UIQuad>& out) {
    RectTransform* rt = rectTransform();
    if (!rt || !texture) return;
    const Rect r = rt->LocalRect();
    if (r.width <= 0 || r.height <= 0) return;
    // Scales uvRect to pixels: {0, 0.5, 1, 0.5} on a texture 200 high picks rows 0 to 100.
    const float w = float(texture->width()), h = float(texture->height());
    UIQuad q;
    q.tex = texture;
    // uv origin is bottom-left; texture pixels start at the top.
    q.src = {uvRect.x * w, (1 - uvRect.y - uvRect.height) * h, uvRect.width * w, uvRect.height * h};
    q.tint = DrawColor();
    rt->CanvasCorners(r, q.corners);
    out.push_back(std::move(q));
}

}  // namespace engine
