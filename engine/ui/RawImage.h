#pragma once
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Shows a whole texture (e.g. a picture loaded from disk) stretched over the
/// rect, tinted by `color`. uvRect picks the part shown, in 0..1 texture
/// coordinates with (0, 0) at the BOTTOM-left of the texture.
class RawImage : public Graphic {
public:
    TexturePtr texture;
    Rect uvRect = {0, 0, 1, 1};

    void BuildQuads(std::vector<UIQuad>& out) override;
    const char* TypeName() const override { return "RawImage"; }
};

}  // namespace engine
