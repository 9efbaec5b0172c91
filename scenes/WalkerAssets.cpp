#include "scenes/WalkerAssets.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "art/Kept.h"
#include "engine/Bytes.h"
#include "engine/Log.h"
#include "engine/Workers.h"
#include "engine/physics/Physics2D.h"
#include "scenes/GameField.h"

namespace field {

namespace {

using engine::Vec2;

// Bumped when the layout of the bytes below changes.
constexpr int kFormat = 1;
// Ball sizes the gap tables are made for (world units): a ball reaches the
// walker lanes at about 0.73 (a weak kick to the far lane) to 0.92 (a firm
// one to the near lane) of its size at launch.
constexpr float kGapTableRadii[] = {0.175f, 0.165f, 0.155f, 0.145f, 0.135f, 0.125f};

std::atomic<int> builds{0};

int Clamp(int index) { return std::clamp(index, 0, 7); }

// The ball that reaches the walker's lane, in walker units.
float WindowRadius(int index) {
    const float scale = WalkerScale(index);
    return BallRadiusAt(kWalkerLanes[WalkerLane(index)] + kDepthLine * scale) / scale;
}

// Exact, so that a different float is a different key.
std::string HexFloat(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%a", double(v));
    return buf;
}

std::string Version() { return art::CodeVersion() + " walker format " + std::to_string(kFormat); }

void WriteWindow(engine::ByteWriter& out, const FrameWindow& w) {
    out.F32(w.markerX);
    out.F32(w.xMin);
    out.F32(w.xMax);
}
FrameWindow ReadWindow(engine::ByteReader& in) {
    FrameWindow w;
    w.markerX = in.F32();
    w.xMin = in.F32();
    w.xMax = in.F32();
    return w;
}
void WriteWindows(engine::ByteWriter& out, const std::vector<FrameWindow>& windows) {
    out.U32(std::uint32_t(windows.size()));
    for (const FrameWindow& w : windows) WriteWindow(out, w);
}
std::vector<FrameWindow> ReadWindows(engine::ByteReader& in) {
    std::vector<FrameWindow> windows(in.Count(12));
    for (FrameWindow& w : windows) w = ReadWindow(in);
    return windows;
}

// Walker assets kept for the process, one slot per walker and size, each
// made once even when asked for from several threads at the same time.
struct Slot {
    std::once_flag once;
    std::optional<WalkerAssets> assets;
    std::atomic<bool> ready{false};
};
Slot& SlotFor(int index, float ppu) {
    static std::mutex mutex;
    static std::map<std::pair<int, float>, std::unique_ptr<Slot>> slots;
    std::lock_guard lock(mutex);
    auto& slot = slots[{index, ppu}];
    if (!slot) slot = std::make_unique<Slot>();
    return *slot;
}

}  // namespace

engine::ArtCache::Key WalkerAssetsKey(int index, float ppu) {
    index = Clamp(index);
    std::string inputs = "walker " + std::to_string(index) + " ppu " + HexFloat(ppu) + " scale " +
                         HexFloat(WalkerScale(index)) + " window radius " + HexFloat(WindowRadius(index)) +
                         " table radii";
    for (float r : kGapTableRadii) inputs += " " + HexFloat(r);
    return {.kind = "walker", .version = Version(), .inputs = inputs};
}

WalkerAssets BuildWalkerAssets(int index, float ppu) {
    index = Clamp(index);
    builds++;
    WalkerAssets a;
    a.art = art::MakeWalker(index, ppu);
    a.windows = LegGaps(a.art.outlines, WindowRadius(index), WalkerScale(index));
    a.gapTable = LegGapTable(a.art.outlines, {std::begin(kGapTableRadii), std::end(kGapTableRadii)},
                             WalkerScale(index));
    for (const auto& outline : a.art.outlines) a.pieces.push_back(engine::Physics2D::ConvexPiecesShared(outline));
    return a;
}

void WriteWalkerAssets(engine::ByteWriter& out, const WalkerAssets& a) {
    art::WriteWalker(out, a.art);
    WriteWindows(out, a.windows);
    out.U32(std::uint32_t(a.gapTable.radii.size()));
    for (std::size_t i = 0; i < a.gapTable.radii.size(); ++i) {
        out.F32(a.gapTable.radii[i]);
        WriteWindows(out, i < a.gapTable.windows.size() ? a.gapTable.windows[i] : std::vector<FrameWindow>{});
    }
    out.U32(std::uint32_t(a.pieces.size()));
    for (const auto& pieces : a.pieces) {
        out.U32(std::uint32_t(pieces.size()));
        for (const auto& piece : pieces) out.Points(piece);
    }
}

bool ReadWalkerAssets(engine::ByteReader& in, WalkerAssets& assets) {
    WalkerAssets a;
    if (!art::ReadWalker(in, a.art)) return false;
    a.windows = ReadWindows(in);
    const std::size_t sizes = in.Count(8);
    for (std::size_t i = 0; i < sizes && in.Ok(); ++i) {
        a.gapTable.radii.push_back(in.F32());
        a.gapTable.windows.push_back(ReadWindows(in));
    }
    a.pieces.resize(in.Count(4));
    for (auto& pieces : a.pieces) {
        pieces.resize(in.Count(4));
        for (auto& piece : pieces) piece = in.Points();
    }
    // One window and one set of pieces per walk frame, in every row.
    const std::size_t frames = a.art.walkFrames.size();
    bool consistent = in.AtEnd() && a.windows.size() == frames && a.pieces.size() == frames;
    for (const auto& row : a.gapTable.windows) consistent = consistent && row.size() == frames;
    if (!consistent) return false;
    assets = std::move(a);
    return true;
}

WalkerAssets LoadOrBuildWalkerAssets(int index, float ppu, bool* built) {
    const engine::ArtCache::Key key = WalkerAssetsKey(index, ppu);
    if (auto bytes = engine::ArtCache::Read(key)) {
        engine::ByteReader in(*bytes);
        WalkerAssets a;
        if (ReadWalkerAssets(in, a)) {
            for (std::size_t i = 0; i < a.pieces.size(); ++i)
                engine::Physics2D::KeepConvexPieces(a.art.outlines[i], a.pieces[i]);
            if (built) *built = false;
            return a;
        }
        // Whole by its checksum, yet not a walker: written by other code
        // under the same key. Made again and stored over it.
        engine::Log::Warning("art cache: " + engine::ArtCache::FileName(key) + " does not hold walker " +
                             std::to_string(Clamp(index)) + "; making it again");
    }
    WalkerAssets a = BuildWalkerAssets(index, ppu);
    // Files of other versions of this code are never read again.
    static std::once_flag pruned;
    std::call_once(pruned, [&] { engine::ArtCache::Prune(key.kind, key.version); });
    engine::ByteWriter out;
    WriteWalkerAssets(out, a);
    engine::ArtCache::Write(key, out.bytes);
    if (built) *built = true;
    return a;
}

const WalkerAssets& WalkerAssetsFor(int index, float ppu) {
    index = Clamp(index);
    Slot& slot = SlotFor(index, ppu);
    std::call_once(slot.once, [&] {
        slot.assets = LoadOrBuildWalkerAssets(index, ppu);
        slot.ready = true;
    });
    return *slot.assets;
}

std::vector<std::function<void()>> WalkerJobs(float ppu) {
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < 8; ++i)
        if (!SlotFor(i, ppu).ready) jobs.push_back([i, ppu] { WalkerAssetsFor(i, ppu); });
    return jobs;
}

void PrepareWalkers(float ppu, const std::function<void(float)>& report) {
    const auto jobs = WalkerJobs(ppu);
    const int already = 8 - int(jobs.size());
    engine::RunSideBySide(jobs, [&](int done, int) {
        if (report) report(float(already + done) / 8.0f);
    });
}

int WalkerBuilds() { return builds.load(); }

}  // namespace field
