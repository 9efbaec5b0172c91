#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

/// A text label rendered with the DejaVu fonts (found at run time). The text
/// is rasterised at the real pixel size (fontSize * pixels per canvas unit),
/// in white, and tinted by the colour when drawn, so colour and alpha changes
/// (fades) cost nothing; the picture is rebuilt only when the text, size,
/// style, wrap width or pixel scale changes. The outline and the shadow are
/// baked into a second picture of their own colours (made with the first),
/// so a label is two copies whatever its decoration. Lines break at '\n' and, with
/// `wrap`, at spaces to fit the rect's width (a word longer than the width is
/// split). Text that is taller than the rect overflows it (no best fit).
class Text : public Graphic {
public:
    Text();

    std::string text;
    float fontSize = 40;  ///< canvas units (em size)
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;           ///< wrap within the rect's width
    float lineSpacing = 1.0f;   ///< multiple of the font's line height
    /// Outline for legibility over the street; alpha 0 = none.
    Color outlineColor = Color::Clear();
    float outlineWidth = 3;     ///< canvas units
    /// Drop shadow; alpha 0 = none. Offset in canvas units, x right, y UP.
    Color shadowColor = Color::Clear();
    Vec2 shadowOffset = {3, -3};

    void BuildQuads(std::vector<UIQuad>& out) override;
    const char* TypeName() const override { return "Text"; }

    /// Size of the laid-out text block in canvas units (builds the picture if needed).
    Vec2 PreferredSize();
    /// How many times any Text was rasterised (cache check for tests and benchmarks).
    static int RenderCount();
    /// False (and one error logged) when no DejaVu font file was found.
    static bool FontsAvailable();

private:
    void EnsureRendered();

    void BakeDecoration();

    struct Key {
        int pixelSize = 0;
        bool bold = false;
        int wrapPx = 0;
        float lineSpacing = 1;
        int align = 0;
        bool operator==(const Key&) const = default;
    };
    /// What the decoration picture was made for: colours and offsets in pixels.
    struct DecorationKey {
        Color outline = Color::Clear();
        Color shadow = Color::Clear();
        float outlinePx = 0;
        Vec2 shadowPx;
        bool operator==(const DecorationKey&) const = default;
    };
    Key key_;
    std::string keyText_;  // the text the picture shows
    DecorationKey decorationKey_;
    bool built_ = false;
    bool decorationBuilt_ = false;
    TexturePtr texture_;
    /// The outline and shadow in their colours; `margin_` pixels wider than
    /// the text on every side. Null without decoration.
    TexturePtr decoration_;
    int margin_ = 0;
    float pixelScale_ = 1;  // pixels per canvas unit the picture was made at
    /// The pictures of the last texts shown before this one.
    struct Shown {
        Key key;
        std::string text;
        TexturePtr texture, decoration;
        DecorationKey decorationKey;
        int margin = 0;
        bool decorationBuilt = false;
    };
    static constexpr int kShown = 3;
    Shown shown_[kShown];
    int shownNext_ = 0;
};

}  // namespace engine
