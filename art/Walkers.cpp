#include "art/Walkers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "art/Canvas.h"
#include "art/WalkerLooks.h"
#include "art/WalkerOutline.h"
#include "art/WalkerPainter.h"
#include "art/WalkerRig.h"
#include "engine/Bytes.h"

// The eight people of the street. Each frame is posed from a small rig (hip,
// knees, feet, shoulders, hands, head; WalkerRig) of a look from the
// catalogue (WalkerLooks) and drawn as flat, softly shaded parts with a thin
// darker outline (WalkerPainter). The collision outline of a walk frame is
// traced from that very frame's coverage (WalkerOutline), at a fixed
// resolution so that gameplay does not depend on the screen, which keeps what
// the player sees and what the ball hits the same thing. Where a ball passes
// between the legs is the game's to decide (field/LegGaps).

namespace art {

using engine::Color;
using engine::Vec2;
using namespace walkers;

namespace {

// Resolution at which outlines are traced; independent of the display.
constexpr float kTracePpu = 160.0f;

}  // namespace

int WalkerCount() { return int(Looks().size()); }

WalkerArt MakeWalker(int index, float pixelsPerUnit) {
    const auto& looks = Looks();
    index = ((index % int(looks.size())) + int(looks.size())) % int(looks.size());
    const Look& look = looks[index];
    const Body body = MakeBody(look);
    const int walkCount = look.run ? 10 : 12;
    const int stumbleCount = 6;

    std::vector<Pose> walk, stumble;
    // Runners start half a frame in so that one frame of each step shows the
    // legs passing.
    const float phase0 = look.run ? 0.5f / walkCount : 0.0f;
    for (int i = 0; i < walkCount; ++i) walk.push_back(WalkPose(phase0 + float(i) / walkCount, look, body));
    for (int i = 0; i < stumbleCount; ++i) stumble.push_back(StumblePose(float(i) / (stumbleCount - 1), look, body));

    WalkerArt art;
    art.pixelsPerUnit = pixelsPerUnit;
    art.description = look.description;
    art.height = look.height;

    // Trace at a fixed resolution in a generous box; the union of coverage
    // gives the tight box of the final pictures.
    Box wide{-1.0f, -0.2f, 1.0f, look.height + 0.45f};
    int tw = int(std::ceil((wide.x1 - wide.x0) * kTracePpu)), th = int(std::ceil((wide.y1 - wide.y0) * kTracePpu));
    wide.x1 = wide.x0 + tw / kTracePpu;
    wide.y0 = wide.y1 - th / kTracePpu;
    Box cover{0, 0, 0, 0};
    for (const Pose& p : walk) {
        engine::Image img = Render(look, body, p, wide, kTracePpu, tw, th);
        art.outlines.push_back(TraceOutline(img, wide, kTracePpu));
        cover = Union(cover, CoverageBox(img, wide, kTracePpu));
    }
    for (const Pose& p : stumble)
        cover = Union(cover, CoverageBox(Render(look, body, p, wide, kTracePpu, tw, th), wide, kTracePpu));

    // Final pictures: the covered box plus a margin, feet line at the pivot.
    const float margin = 0.03f;
    Box box{cover.x0 - margin, std::min(cover.y0, 0.0f) - margin, cover.x1 + margin, cover.y1 + margin};
    int w = std::max(1, int(std::ceil((box.x1 - box.x0) * pixelsPerUnit)));
    int h = std::max(1, int(std::ceil((box.y1 - box.y0) * pixelsPerUnit)));
    box.x1 = box.x0 + w / pixelsPerUnit;
    box.y1 = box.y0 + h / pixelsPerUnit;
    art.pivot = {-box.x0 / (box.x1 - box.x0), -box.y0 / (box.y1 - box.y0)};
    for (const Pose& p : walk) art.walkFrames.push_back(Render(look, body, p, box, pixelsPerUnit, w, h));
    for (const Pose& p : stumble) art.stumbleFrames.push_back(Render(look, body, p, box, pixelsPerUnit, w, h));
    return art;
}

void WriteWalker(engine::ByteWriter& out, const WalkerArt& art) {
    out.F32(art.pixelsPerUnit);
    out.Point(art.pivot);
    out.F32(art.height);
    out.String(art.description);
    for (const auto* frames : {&art.walkFrames, &art.stumbleFrames}) {
        out.U32(std::uint32_t(frames->size()));
        for (const engine::Image& img : *frames) out.Picture(img);
    }
    out.U32(std::uint32_t(art.outlines.size()));
    for (const auto& outline : art.outlines) out.Points(outline);
}

bool ReadWalker(engine::ByteReader& in, WalkerArt& art) {
    WalkerArt read;
    read.pixelsPerUnit = in.F32();
    read.pivot = in.Point();
    read.height = in.F32();
    read.description = in.String();
    // A picture takes at least its 8-byte size.
    for (auto* frames : {&read.walkFrames, &read.stumbleFrames}) {
        frames->resize(in.Count(8));
        for (engine::Image& img : *frames) img = in.Picture();
    }
    read.outlines.resize(in.Count(4));
    for (auto& outline : read.outlines) outline = in.Points();
    if (!in.Ok()) return false;
    // Every frame the same size, one outline per walk frame, and sane numbers:
    // anything else is not a walker this code wrote.
    bool consistent = read.pixelsPerUnit > 0 && std::isfinite(read.pixelsPerUnit) && !read.walkFrames.empty() &&
                      read.outlines.size() == read.walkFrames.size() && std::isfinite(read.pivot.x) &&
                      std::isfinite(read.pivot.y) && std::isfinite(read.height);
    for (const auto* frames : {&read.walkFrames, &read.stumbleFrames})
        for (const engine::Image& img : *frames)
            consistent = consistent && img.width == read.walkFrames[0].width && img.height == read.walkFrames[0].height;
    for (const auto& outline : read.outlines)
        for (Vec2 v : outline) consistent = consistent && std::isfinite(v.x) && std::isfinite(v.y);
    if (!consistent) {
        in.Fail();
        return false;
    }
    art = std::move(read);
    return true;
}

float ImageAlphaAt(const WalkerArt& art, const engine::Image& image, Vec2 p) {
    if (image.Empty() || art.pixelsPerUnit <= 0) return 0;
    float ppu = art.pixelsPerUnit;
    float px = p.x * ppu + art.pivot.x * image.width - 0.5f;
    float py = (1 - art.pivot.y) * image.height - p.y * ppu - 0.5f;
    int x0 = int(std::floor(px)), y0 = int(std::floor(py));
    float fx = px - x0, fy = py - y0;
    float a00 = AlphaF(image, x0, y0), a10 = AlphaF(image, x0 + 1, y0), a01 = AlphaF(image, x0, y0 + 1),
          a11 = AlphaF(image, x0 + 1, y0 + 1);
    return (a00 * (1 - fx) + a10 * fx) * (1 - fy) + (a01 * (1 - fx) + a11 * fx) * fy;
}

bool FrameOpaqueAt(const WalkerArt& art, int frame, Vec2 p) {
    if (frame < 0 || frame >= int(art.walkFrames.size())) return false;
    return ImageAlphaAt(art, art.walkFrames[frame], p) >= 0.5f;
}

engine::Image WalkerContactSheet(const WalkerArt& art, const std::vector<FrameMarks>& marks) {
    if (art.walkFrames.empty()) return {};
    const engine::Image& f0 = art.walkFrames[0];
    int fw = f0.width, fh = f0.height, pad = 6;
    int cols = int(std::max(art.walkFrames.size(), art.stumbleFrames.size()));
    Canvas c(cols * (fw + pad) + pad, 3 * (fh + pad) + pad);
    c.Clear(H(0xc9c2b6));
    float ppu = art.pixelsPerUnit;
    for (std::size_t i = 0; i < art.walkFrames.size(); ++i) {
        float x = pad + float(i) * (fw + pad);
        c.DrawImage(art.walkFrames[i], x, pad, fw, fh);
        float y = 2 * pad + fh;
        c.DrawImage(art.walkFrames[i], x, y, fw, fh, 0.55f);
        // World (local) -> sheet pixels for this cell.
        float ox = x + art.pivot.x * fw, oy = y + (1 - art.pivot.y) * fh;
        auto P = [&](Vec2 q) { return Vec2(ox + q.x * ppu, oy - q.y * ppu); };
        if (i < art.outlines.size()) {
            std::vector<Vec2> pts;
            for (Vec2 q : art.outlines[i]) pts.push_back(P(q));
            c.NewPath();
            c.Polygon(pts);
            c.Stroke(Color::Red(), 1.0f);
        }
        // Feet line, then what the caller marks on the frame.
        c.NewPath();
        c.MoveTo(x, oy);
        c.LineTo(x + fw, oy);
        c.Stroke(WithAlpha(Color::Black(), 0.3f), 1.0f);
        if (i >= marks.size()) continue;
        const FrameMarks& mark = marks[i];
        const Color ringCol = mark.highlight ? H(0x1d7bff) : H(0x777777);
        for (Vec2 ring : mark.rings) {
            Vec2 cpt = P(ring);
            c.NewPath();
            c.Circle(cpt.x, cpt.y, mark.ringRadius * ppu);
            c.Stroke(WithAlpha(ringCol, 0.8f), 1.0f);
        }
        Vec2 m = P(mark.dot);
        c.NewPath();
        c.Circle(m.x, m.y, 2.5f);
        c.Fill(mark.highlight ? H(0x3cc46b) : H(0x333333));
    }
    for (std::size_t i = 0; i < art.stumbleFrames.size(); ++i)
        c.DrawImage(art.stumbleFrames[i], pad + float(i) * (fw + pad), 3 * pad + 2 * fh, fw, fh);
    return c.ToImage();
}

}  // namespace art
