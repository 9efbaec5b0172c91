#pragma once
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// The UI image widget (named UIImage because engine::Image is a picture in
/// memory): a sprite, or a plain colour when `sprite` is null, tinted by
/// `color`. A plain-colour image may have rounded corners. Filled images show
/// only `fillAmount` (0..1) of themselves, cut horizontally, vertically or by
/// a sweep around the centre.
class UIImage : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    /// fillOrigin values: Horizontal 0 = Left, 1 = Right; Vertical 0 = Bottom,
    /// 1 = Top; Radial360 0 = Bottom, 1 = Right, 2 = Top, 3 = Left.
    enum Origin { Left = 0, Right = 1, Bottom = 0, Top = 1, RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

    SpritePtr sprite;
    /// Rounded corners (canvas units) of a plain-colour image; a cached alpha
    /// picture at the real pixel size, remade when the size changes.
    float cornerRadius = 0;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;  ///< Radial360 sweep direction
    /// Keeps the sprite's width:height, fitted and centred in the rect.
    bool preserveAspect = false;

    void BuildQuads(std::vector<UIQuad>& out) override;
    const char* TypeName() const override { return "Image"; }

    /// Sets the rect's size to the sprite's pixel size at `pixelsPerCanvasUnit`.
    void SetNativeSize(float pixelsPerCanvasUnit = 1);

    /// How many alpha/mask pictures images generated (cache check for tests).
    static int MaskBuildCount();

private:
    TexturePtr RoundedTexture(int wPx, int hPx, float radiusPx);
    TexturePtr RadialTexture(const TexturePtr& base, Rect src, float amount);

    // Rounded-rect cache.
    TexturePtr rounded_;
    int roundedW_ = 0, roundedH_ = 0;
    float roundedR_ = -1;
    // Radial mask cache.
    TexturePtr radial_;
    const Texture* radialBase_ = nullptr;
    unsigned radialBaseVersion_ = 0;
    Rect radialSrc_;
    int radialStep_ = -1, radialOrigin_ = -1;
    bool radialClockwise_ = true;
    int radialW_ = 0, radialH_ = 0;
};

}  // namespace engine
