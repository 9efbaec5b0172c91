#pragma once
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"

struct _cairo;
struct _cairo_surface;

namespace art {

/// One colour stop of a gradient; offset runs 0..1 along the gradient.
struct GradientStop {
    float offset = 0;
    engine::Color color;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class TextAlign { Left, Center, Right };
/// Which line of the text the y coordinate of Text() names.
enum class TextBaseline { Alphabetic, Middle, Top };

/// An anti-aliased drawing surface for procedural art: a thin layer over a
/// cairo image surface so the art code reads as shapes and colours rather
/// than as cairo calls. Coordinates are pixels, x to the right and y DOWN
/// (image rows top to bottom); use Scale/Translate to draw in other units.
///
/// Paths are built with the path calls and used up by the next Fill*, Stroke
/// or Clip, unless `keepPath` is true (then the same path can be stroked after
/// being filled, for outlines).
class Canvas {
public:
    Canvas(int widthPx, int heightPx);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;

    int Width() const { return width; }
    int Height() const { return height; }

    // --- Transform and state ---
    void Save();
    void Restore();
    void Translate(float x, float y);
    void Scale(float sx, float sy);
    void Scale(float s) { Scale(s, s); }
    void Rotate(float radians);
    /// Draws into a temporary layer until EndLayer, which composites the
    /// whole layer at once with the given opacity (a translucent shape made
    /// of overlapping parts stays evenly translucent).
    void BeginLayer();
    void EndLayer(float alpha);

    // --- Path building ---
    void NewPath();
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    /// Quadratic curve, converted to a cubic one.
    void QuadTo(float cx, float cy, float x, float y);
    void Close();
    void Rect(float x, float y, float w, float h);
    void RoundedRect(float x, float y, float w, float h, float radius);
    void Circle(float cx, float cy, float r);
    void Ellipse(float cx, float cy, float rx, float ry);
    /// Arc of a circle from angle a0 to a1 (radians, clockwise on screen).
    void Arc(float cx, float cy, float r, float a0, float a1);
    /// Closed polygon through the points.
    void Polygon(const std::vector<engine::Vec2>& points);

    // --- Painting ---
    void Fill(engine::Color color, bool keepPath = false);
    void FillLinear(float x0, float y0, float x1, float y1, const std::vector<GradientStop>& stops,
                    bool keepPath = false);
    /// Radial gradient between circle (x0, y0, r0) and circle (x1, y1, r1).
    void FillRadial(float x0, float y0, float r0, float x1, float y1, float r1,
                    const std::vector<GradientStop>& stops, bool keepPath = false);
    /// Radial gradient from the centre outwards to radius r.
    void FillRadial(float cx, float cy, float r, const std::vector<GradientStop>& stops, bool keepPath = false) {
        FillRadial(cx, cy, 0, cx, cy, r, stops, keepPath);
    }
    void Stroke(engine::Color color, float width, bool keepPath = false);
    void SetLineCap(LineCap cap);
    void SetLineJoin(LineJoin join);
    /// Dash pattern (on, off, ...); empty for a solid line.
    void SetDash(const std::vector<float>& pattern, float offset = 0);
    /// Limits later painting to the current path (intersected with any clip).
    void Clip();
    /// Fills the whole surface (inside the clip) with the colour, blending.
    void Paint(engine::Color color);
    /// Replaces every pixel with the colour, ignoring what was there.
    void Clear(engine::Color color = engine::Color::Clear());

    // --- Text (DejaVu Sans) ---
    void Text(float x, float y, const std::string& text, float sizePx, engine::Color color, bool bold = false,
              TextAlign align = TextAlign::Left, TextBaseline baseline = TextBaseline::Alphabetic);
    /// Text with an outline drawn under the fill (readable over busy pictures).
    void TextOutlined(float x, float y, const std::string& text, float sizePx, engine::Color color,
                      engine::Color outline, float outlineWidth, bool bold = true,
                      TextAlign align = TextAlign::Center, TextBaseline baseline = TextBaseline::Middle);
    float TextWidth(const std::string& text, float sizePx, bool bold = false);

    // --- Pictures ---
    /// Draws an image scaled into the rectangle (current transform applies).
    void DrawImage(const engine::Image& image, float x, float y, float w, float h, float alpha = 1);

    /// The picture as straight-alpha RGBA, rows top-down.
    engine::Image ToImage() const;

    /// The underlying cairo context, for the rare drawing the helpers lack.
    _cairo* Context() { return cr; }

private:
    void TextPath(float x, float y, const std::string& text, float sizePx, bool bold, TextAlign align,
                  TextBaseline baseline);

    int width = 0;
    int height = 0;
    _cairo_surface* surface = nullptr;
    _cairo* cr = nullptr;
};

/// The version of the drawing library the pictures are made with: a new one
/// may draw them a little differently.
std::string DrawingLibraryVersion();

/// Writes the image as a PNG file (for looking at art while developing).
/// Returns false when the file could not be written.
bool SavePng(const engine::Image& image, const std::string& path);

/// Colour helpers for shading flat colours.
engine::Color Darker(engine::Color c, float amount);
engine::Color Lighter(engine::Color c, float amount);
engine::Color WithAlpha(engine::Color c, float alpha);

}  // namespace art
