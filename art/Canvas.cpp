/*
 * Wraps a cairo image surface and its context as a drawing board for the art code. Callers build a
 * path, then fill, stroke or clip it; these consume the path unless asked to keep it, which is how
 * one shape gets both a fill and an outline. Transform, clip and line settings live in the context
 * and apply until changed or restored. Engine images hold straight alpha and cairo holds
 * premultiplied alpha, so SurfaceFromImage and ToImage convert at the border.
 */
#include "art/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace art {

namespace {

void SetColor(cairo_t* cr, engine::Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void AddStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops) {
    for (const GradientStop& s : stops)
        cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.color.r, s.color.g, s.color.b, s.color.a);
}

// Straight RGBA -> a new premultiplied ARGB32 surface (caller destroys it).
cairo_surface_t* SurfaceFromImage(const engine::Image& image) {
    // An empty image still gets a 1 x 1 surface, since the loops below then copy nothing.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, image.width),
                                                    std::max(1, image.height));
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        // Rows are found by stride, because cairo may pad them beyond width * 4 bytes. Pixels are
        // whole 32-bit words, so the shifts below hold for either byte order.
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            unsigned a = p[3];
            // Adding 127 rounds to nearest: 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
            unsigned r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Cairo must be told that the pixels were changed behind its back, or it may use stale cached
    // data.
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

// Sizes below 1 are raised to 1. Round caps and joins are the starting style, and SetLineCap and
// SetLineJoin change it.
Canvas::Canvas(int widthPx, int heightPx) : width(std::max(1, widthPx)), height(std::max(1, heightPx)) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// Both pointers are null after a move, and then there is nothing to release.
Canvas::~Canvas() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
}

// Takes over the surface and context. The source is left without them, so it may only be destroyed
// or assigned to.
Canvas::Canvas(Canvas&& other) noexcept
    : width(other.width), height(other.height), surface(other.surface), cr(other.cr) {
    other.surface = nullptr;
    other.cr = nullptr;
}

// Swapping hands the old surface to the other canvas, whose destructor releases it.
Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        std::swap(width, other.width);
        std::swap(height, other.height);
        std::swap(surface, other.surface);
        std::swap(cr, other.cr);
    }
    return *this;
}

// --- Transform and state ---

void Canvas::Save() { cairo_save(cr); }
// Needs a matching Save. It brings back the transform, clip and line settings but not the path,
// which cairo keeps outside the saved state.
void Canvas::Restore() { cairo_restore(cr); }
void Canvas::Translate(float x, float y) { cairo_translate(cr, x, y); }
void Canvas::Scale(float sx, float sy) { cairo_scale(cr, sx, sy); }
// With y pointing down, positive angles turn clockwise on screen.
void Canvas::Rotate(float radians) { cairo_rotate(cr, radians); }

// Drawing now goes to a temporary group until EndLayer. Cairo also saves the state here and
// restores it when the group is popped, so the calls must be paired and nested properly with Save
// and Restore.
void Canvas::BeginLayer() { cairo_push_group(cr); }

// Fades the group as one picture, so overlapping shapes inside it don't show through each other as
// they would if each were drawn with alpha.
void Canvas::EndLayer(float alpha) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

// --- Path building ---

void Canvas::NewPath() { cairo_new_path(cr); }
void Canvas::MoveTo(float x, float y) { cairo_move_to(cr, x, y); }
void Canvas::LineTo(float x, float y) { cairo_line_to(cr, x, y); }
void Canvas::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
}

// Cairo has only cubic curves, so each control point is placed two thirds of the way from an end
// to the quadratic's control. From (0,0) with control (3,3) to (6,0), they become (2,2) and (4,2).
// Without a current point the curve starts at its own end.
void Canvas::QuadTo(float cx, float cy, float x, float y) {
    double x0 = x, y0 = y;
    if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
    cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0), x + 2.0 / 3.0 * (cx - x),
                   y + 2.0 / 3.0 * (cy - y), x, y);
}

void Canvas::Close() { cairo_close_path(cr); }
void Canvas::Rect(float x, float y, float w, float h) { cairo_rectangle(cr, x, y, w, h); }

void Canvas::RoundedRect(float x, float y, float w, float h, float radius) {
    // The radius is limited to half the shorter side: a 900 x 130 box allows up to 65, which gives
    // fully round ends. Negative values become 0.
    float r = std::max(0.0f, std::min(radius, std::min(w, h) * 0.5f));
    // Starting a new sub-path avoids a line from the previous point. Cairo then joins the four
    // corner arcs with straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Canvas::Circle(float cx, float cy, float r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry) {
    // A zero scale would make the matrix singular and put the context into a lasting error state,
    // so flat ellipses are skipped.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // The path is already recorded in device space, so undoing the scale keeps the shape and lets
    // a later stroke have an even width.
    cairo_restore(cr);
}

// Any current point is joined to the start of the arc by a line. Call NewPath first for a separate
// arc.
void Canvas::Arc(float cx, float cy, float r, float a0, float a1) { cairo_arc(cr, cx, cy, r, a0, a1); }

void Canvas::Polygon(const std::vector<engine::Vec2>& points) {
    if (points.empty()) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

// --- Painting ---

void Canvas::Fill(engine::Color color, bool keepPath) {
    SetColor(cr, color);
    // Without keepPath the path is emptied, and the next shape starts afresh.
    keepPath ? cairo_fill_preserve(cr) : cairo_fill(cr);
}

void Canvas::FillLinear(float x0, float y0, float x1, float y1, const std::vector<GradientStop>& stops,
                        bool keepPath) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    AddStops(p, stops);
    cairo_set_source(cr, p);
    keepPath ? cairo_fill_preserve(cr) : cairo_fill(cr);
    // The context holds its own reference to the pattern, so ours can be dropped here.
    cairo_pattern_destroy(p);
}

// The gradient runs from the first circle to the second, which need not share a centre, so the
// highlight can be off to one side.
void Canvas::FillRadial(float x0, float y0, float r0, float x1, float y1, float r1,
                        const std::vector<GradientStop>& stops, bool keepPath) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1);
    AddStops(p, stops);
    cairo_set_source(cr, p);
    keepPath ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Canvas::Stroke(engine::Color color, float w, bool keepPath) {
    SetColor(cr, color);
    // The width is in units of the transform in force now, so it grows with Scale.
    cairo_set_line_width(cr, w);
    keepPath ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
}

void Canvas::SetLineCap(LineCap cap) {
    cairo_set_line_cap(cr, cap == LineCap::Butt    ? CAIRO_LINE_CAP_BUTT
                           : cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
                                                   : CAIRO_LINE_CAP_SQUARE);
}

void Canvas::SetLineJoin(LineJoin join) {
    cairo_set_line_join(cr, join == LineJoin::Miter   ? CAIRO_LINE_JOIN_MITER
                            : join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                                                      : CAIRO_LINE_JOIN_BEVEL);
}

// An empty pattern switches dashing off. Cairo takes doubles, hence the copy.
void Canvas::SetDash(const std::vector<float>& pattern, float offset) {
    std::vector<double> d(pattern.begin(), pattern.end());
    cairo_set_dash(cr, d.empty() ? nullptr : d.data(), int(d.size()), offset);
}

// Narrows the current clip and empties the path. Clips only ever shrink, so wrap this in Save and
// Restore to get the wider area back.
void Canvas::Clip() { cairo_clip(cr); }

void Canvas::Paint(engine::Color color) {
    SetColor(cr, color);
    cairo_paint(cr);
}

void Canvas::Clear(engine::Color color) {
    cairo_save(cr);
    // The source operator replaces pixels, alpha included, instead of blending, so a transparent
    // colour really erases. Restore brings back the former operator, and a clip in force still
    // limits the area.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColor(cr, color);
    cairo_paint(cr);
    cairo_restore(cr);
}

// --- Text ---

void Canvas::TextPath(float x, float y, const std::string& text, float sizePx, bool bold, TextAlign align,
                      TextBaseline baseline) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, sizePx);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Alignment uses the advance width, so text 100 wide starts 50 to the left of x when centred.
    float dx = align == TextAlign::Left ? 0 : (align == TextAlign::Center ? -ext.x_advance / 2 : -ext.x_advance);
    // Middle and Top use the font's cap height (not the glyphs of this text),
    // so labels with and without descenders sit on the same line.
    cairo_text_extents_t cap;
    cairo_text_extents(cr, "H", &cap);
    // The bearing is negative for a letter above the baseline. With capitals 40 high, Middle moves
    // the baseline down by 20 and Top by 40.
    float dy = baseline == TextBaseline::Alphabetic ? 0
               : baseline == TextBaseline::Middle   ? -cap.y_bearing / 2
                                                    : -cap.y_bearing;
    // Drops any unfinished path, so the fill that follows paints nothing but the text.
    cairo_new_path(cr);
    cairo_move_to(cr, x + dx, y + dy);
    cairo_text_path(cr, text.c_str());
}

void Canvas::Text(float x, float y, const std::string& text, float sizePx, engine::Color color, bool bold,
                  TextAlign align, TextBaseline baseline) {
    TextPath(x, y, text, sizePx, bold, align, baseline);
    Fill(color);
}

void Canvas::TextOutlined(float x, float y, const std::string& text, float sizePx, engine::Color color,
                          engine::Color outline, float outlineWidth, bool bold, TextAlign align,
                          TextBaseline baseline) {
    TextPath(x, y, text, sizePx, bold, align, baseline);
    // Saving keeps the outline's join, colour and width from leaking out, while the path survives
    // for the fill.
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A stroke is centred on the edge, and the fill then hides its inner half. Doubling the width
    // leaves the requested amount visible: 14 is stroked as 28 and shows 14 outside.
    Stroke(outline, outlineWidth * 2, true);
    cairo_restore(cr);
    Fill(color);
}

float Canvas::TextWidth(const std::string& text, float sizePx, bool bold) {
    // Font and size must be chosen just as in TextPath, or measured and drawn widths would differ.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, sizePx);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return float(ext.x_advance);
}

// --- Pictures ---

void Canvas::DrawImage(const engine::Image& image, float x, float y, float w, float h, float alpha) {
    // This also keeps the scale below from dividing by a zero width or height.
    if (image.Empty() || w <= 0 || h <= 0) return;
    cairo_surface_t* s = SurfaceFromImage(image);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // From here one unit is one image pixel, so the picture is stretched to w by h on the canvas.
    cairo_scale(cr, w / image.width, h / image.height);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Any path the caller has begun is lost here, so finish shapes before drawing a picture.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, image.width, image.height);
    // Painting covers the whole clip, so this holds it to the picture's rectangle.
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    // Restore has already let go of the source, so this releases the temporary surface.
    cairo_surface_destroy(s);
}

engine::Image Canvas::ToImage() const {
    // Pending drawing must reach the pixels before they are read directly.
    cairo_surface_flush(surface);
    engine::Image img(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t px = row[x];
            unsigned a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
            std::uint8_t* out = img.Pixel(x, y);
            // Fully transparent pixels hold no colour, and dividing by their alpha would be a
            // division by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
            } else {
                // Undoes the premultiplication with rounding and a cap at 255. A stored 100 at
                // alpha 128 becomes (25500 + 64) / 128 = 199, so a 200 that went in can come back
                // slightly changed.
                out[0] = std::uint8_t(std::min(255u, (r * 255 + a / 2) / a));
                out[1] = std::uint8_t(std::min(255u, (g * 255 + a / 2) / a));
                out[2] = std::uint8_t(std::min(255u, (b * 255 + a / 2) / a));
                out[3] = std::uint8_t(a);
            }
        }
    }
    return img;
}

std::string DrawingLibraryVersion() { return std::string("cairo ") + cairo_version_string(); }

// Returns false for an empty image, without touching the path, and when cairo reports that writing
// failed.
bool SavePng(const engine::Image& image, const std::string& path) {
    if (image.Empty()) return false;
    cairo_surface_t* s = SurfaceFromImage(image);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

// Scales towards black and keeps alpha: 0.5 with amount 0.2 gives 0.4. Amounts are meant to lie
// between 0 and 1.
engine::Color Darker(engine::Color c, float amount) {
    float k = 1 - amount;
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Moves each channel by a share of its distance to white: 0.5 with amount 0.2 gives 0.6.
engine::Color Lighter(engine::Color c, float amount) {
    return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

// Replaces the alpha outright and does not multiply it with the old one.
engine::Color WithAlpha(engine::Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }

}  // namespace art
