/*
 * Renders benchmark phases as a PNG of stacked bars, one row per phase, on an in-memory cairo
 * surface. A first pass over the phases settles one time scale, and a second draws each row's
 * bars, floor line and text against it. Samples arrive in microseconds and are divided by 1000 to
 * meet the millisecond scale. Colour, font face and size are state of the shared cairo context, so
 * each step sets what it needs before drawing.
 */
#include "tools/bench/Chart.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

constexpr int kWidth = 1200;
constexpr int kRowHeight = 110;
constexpr int kLeft = 230;    // room for the phase's name and figures
constexpr int kRight = 20;
constexpr int kTop = 40;

// Takes its own copy because nth_element reorders it. An even count gives the upper middle value:
// 1, 2, 3, 4 yields 3. Empty input gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

}  // namespace

bool DrawChart(const std::vector<ChartPhase>& phases, const std::string& pngPath) {
    const int height = kTop + int(phases.size()) * kRowHeight + 30;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    // One scale for every row, so the rows compare: the largest p99 of a frame.
    double top = 1;
    // Starting at 1 microsecond keeps the later divisions by top away from zero. The 1.5 factor
    // holds every floor line within the lower two thirds of its row. Each phase's draw needs at
    // least as many entries as sim.
    for (const ChartPhase& p : phases) {
        std::vector<double> total(p.sim.size());
        for (std::size_t i = 0; i < total.size(); ++i) total[i] = p.sim[i] + p.draw[i];
        top = std::max({top, Quantile(total, 0.99), 1.5 * Median(p.floor)});
    }
    top /= 1000.0;  // ms

    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, 10, 24);
    char title[256];
    std::snprintf(title, sizeof title,
                  "Frame times per phase, 0 to %.1f ms: simulation (blue) and drawing (orange) of each frame; "
                  "floor median (grey line)",
                  top);
    cairo_show_text(cr, title);

    const double plotW = kWidth - kLeft - kRight;
    for (std::size_t row = 0; row < phases.size(); ++row) {
        const ChartPhase& p = phases[row];
        const double y0 = kTop + double(row) * kRowHeight, y1 = y0 + kRowHeight - 12;
        const double h = y1 - y0;
        cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
        cairo_rectangle(cr, kLeft, y0, plotW, h);
        cairo_fill(cr);

        // Each column shows the slowest frame of the frames it covers.
        const std::size_t n = p.sim.size();
        // At most one column per pixel of the 950 wide plot: 2000 frames share 950 columns, while
        // 95 frames get 10 pixels each. No frames means no columns.
        const int cols = int(std::min<std::size_t>(n, std::size_t(plotW)));
        const double colW = cols > 0 ? plotW / cols : plotW;
        for (int c = 0; c < cols; ++c) {
            const std::size_t a = n * std::size_t(c) / std::size_t(cols), b = std::max(a + 1, n * std::size_t(c + 1) / std::size_t(cols));
            std::size_t worst = a;
            for (std::size_t i = a; i < b && i < n; ++i)
                if (p.sim[i] + p.draw[i] > p.sim[worst] + p.draw[worst]) worst = i;
            const double sim = std::min(1.0, p.sim[worst] / 1000.0 / top) * h;
            // The sum is clamped before sim is taken off, so the stack never leaves the row. With
            // top at 10 ms, 8 ms sim and 6 ms draw fill 78.4 and 19.6 of 98 pixels.
            const double draw = std::min(1.0, (p.sim[worst] + p.draw[worst]) / 1000.0 / top) * h - sim;
            cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
            cairo_rectangle(cr, kLeft + c * colW, y1 - sim, std::max(1.0, colW), sim);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.95, 0.55, 0.15);
            cairo_rectangle(cr, kLeft + c * colW, y1 - sim - draw, std::max(1.0, colW), draw);
            cairo_fill(cr);
        }
        const double floorMs = Median(p.floor) / 1000.0;
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        cairo_set_line_width(cr, 1.5);
        const double fy = y1 - std::min(1.0, floorMs / top) * h;
        cairo_move_to(cr, kLeft, fy);
        cairo_line_to(cr, kLeft + plotW, fy);
        cairo_stroke(cr);

        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_font_size(cr, 15);
        cairo_move_to(cr, 10, y0 + 22);
        cairo_show_text(cr, p.name.c_str());
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 12);
        char line[128];
        std::snprintf(line, sizeof line, "sim median %.0f us", Median(p.sim));
        cairo_move_to(cr, 10, y0 + 42);
        cairo_show_text(cr, line);
        // The tiny lower bound avoids dividing by zero when a phase has no floor samples.
        std::snprintf(line, sizeof line, "draw median %.2fx floor", Median(p.draw) / std::max(1e-9, Median(p.floor)));
        cairo_move_to(cr, 10, y0 + 58);
        cairo_show_text(cr, line);
        std::snprintf(line, sizeof line, "%zu frames", n);
        cairo_move_to(cr, 10, y0 + 74);
        cairo_show_text(cr, line);
        // Back to bold for the next row's name.
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    }

    cairo_destroy(cr);
    // A surface that could not be created carries an error status, which also ends up here as
    // false.
    const bool ok = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace bench
