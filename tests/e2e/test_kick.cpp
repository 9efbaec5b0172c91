// Kicks in the real binary: a probe run finds a walker and its pace, a second
// run with the same seed (so the street repeats exactly) swipes so that the
// ball meets the walker's nutmeg window, and the dumps show the point.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ball/BallFlight.h"
#include "engine/physics/Physics2D.h"
#include "scenes/GameField.h"
#include "tests/e2e/BinaryHarness.h"

namespace fs = std::filesystem;

namespace {

// Street and ball geometry the aim is worked out from (world units).
constexpr float pixelsPerUnit = 192;  // canvas units per world unit
constexpr float kickY = field::kKickLineY;
constexpr float ballSpeed = field::kBallSpeed;  // the launcher's PlayerSpeed
constexpr float frameTime = 1 / 60.0f;
constexpr float pressCanvasY = 1600;  // just above the drag strip
constexpr float swipeCanvasLength = 600;

using e2e::Quote;
using e2e::ReadFile;
using e2e::ReadJson;

/// A planned kick: canvas points of the swipe.
struct Kick {
    float x1, y1, x2, y2;
    int crossingFrames;  ///< ball steps from its first to the walker's depth line
};

class KickRun : public ::testing::Test {
protected:
    fs::path dir, dataDir;
    std::string seed = "3";

    void SetUp() override {
        dir = e2e::MakeTempDir("tunnel-kick");
        ASSERT_FALSE(dir.empty());
        dataDir = dir / "data";
        fs::create_directories(dataDir);
        // No vehicles: their tyres would be in the way of a kick aimed at a walker.
        std::ofstream(dataDir / "prefs.json") << R"({"ints": {"novehicles": 1}, "strings": {}})";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Release delays tried per street: the walk cycle is 10 to 12 frames
    // at 20 a second, so six frames of 1/60 s span two walk frames.
    static constexpr int kReleaseDelays = 7;
    // Display frames each walk frame is shown for (20 a second at 60).
    static constexpr int kFrameHold = 3;
    // Kept inside the gap, for rounding in the planned swipe.
    static constexpr float kAimMargin = 0.01f;

    bool TryKick(std::string& report);
    bool KickAfter(const nlohmann::json& a, const nlohmann::json& b, int probeGap, int delay, int scoreBefore,
                   std::string& report);

    int RunScript(const std::string& text) {
        std::ofstream(dir / "script.txt", std::ios::binary) << text;
        return e2e::Run(dir, {"--headless", "--data-dir", dataDir.string(), "--scene", "Game", "--seed", seed,
                              "--script", "script.txt"})
            .status;
    }

    /// Curve parameter at the first frame the ball's depth reaches `zHeight`
    /// for a vertical swipe component dy (world, negative for an upward swipe).
    static float CrossingT(float dy, float zHeight) {
        const Tolvar::Brisko::BallFlight flight{.origin = {0, kickY, kickY},
                                                .direction = {0, dy},
                                                .speed = ballSpeed,
                                                .gravity = engine::Physics2D::gravity.Length()};
        const auto reach = flight.FirstReaching(zHeight, frameTime);
        return reach.reached ? reach.t : -1;
    }

    /// Aims at the walker seen in both probes: where the leg gap will be when
    /// the ball reaches its depth line, released `releaseFrames` frames
    /// after the second probe. The walk frame then is known to within one
    /// (a frame shows for three display frames, at an unknown phase), so the
    /// aim must sit in the gap of every frame it can be.
    static std::optional<Kick> Plan(const nlohmann::json& a, const nlohmann::json& b, int framesBetween,
                                    int releaseFrames) {
        const float dy = -swipeCanvasLength / pixelsPerUnit;
        std::optional<Kick> best;
        float bestZ = 1e9f;
        for (const auto& w : b["values"]["kickTargets"]) {
            if (w["isFadeOut"].get<bool>()) continue;
            for (const auto& w0 : a["values"]["kickTargets"]) {
                if (w0["name"] != w["name"] || w0["isFadeOut"].get<bool>()) continue;
                const float vx = (w["x"].get<float>() - w0["x"].get<float>()) / float(framesBetween);
                const float zHeight = w["zHeight"].get<float>();
                const float t = CrossingT(dy, zHeight);
                if (t < 0) continue;
                // Ball update frames: the release frame makes the ball, its first step is the next frame.
                const int frames = releaseFrames + int(std::lround(t / (frameTime * ballSpeed)));
                const float x = w["x"].get<float>() + vx * float(frames);
                if (std::fabs(x) > 1.6f || std::fabs(vx) < 1e-5f) continue;
                const auto& windows = w["frames"];
                const int count = int(windows.size());
                if (count == 0) continue;
                // The ball's test sees the frame shown by the end of the frame before.
                float lo = -1e9f, hi = 1e9f;
                for (int phase = 0; phase < kFrameHold; ++phase) {
                    const int shown = (w["frame"].get<int>() + (frames - 1 + phase) / kFrameHold) % count;
                    const auto& f = windows[std::size_t(shown)];
                    const float marker = x + f["markerOffset"].get<float>();
                    lo = std::max(lo, marker - f["xMax"].get<float>() + kAimMargin);
                    hi = std::min(hi, marker - f["xMin"].get<float>() - kAimMargin);
                }
                if (lo > hi) continue;  // closed, or no aim fits every frame it can be
                const float ballX = 0.5f * (lo + hi);
                const float dx = (0 - ballX) / t;  // x = x0 - dx t, launcher at x0 = 0
                // The lowest walker: nothing else in the ball's way first.
                if (zHeight < bestZ) {
                    bestZ = zHeight;
                    const float x1 = 540;
                    const float x2 = x1 - dx * pixelsPerUnit;  // swipe vector = start - end
                    best = Kick{x1, pressCanvasY, x2, pressCanvasY - swipeCanvasLength,
                                int(std::lround(t / (frameTime * ballSpeed)))};
                }
            }
        }
        return best;
    }
};

// A planned kick on a seeded street. Whether the legs are open when the ball
// arrives depends on the walk frame, so each street is tried with a few
// release delays, and a few streets are tried.
TEST_F(KickRun, SwipeThroughAWalkersLegsScores) {
    bool scored = false;
    std::string report;
    for (const char* s : {"3", "5", "7", "11", "13", "17", "19", "23"}) {
        seed = s;
        scored = TryKick(report);
        if (scored) break;
    }
    EXPECT_TRUE(fs::exists(dir / "kick.png"));
    EXPECT_TRUE(fs::exists(dir / "aim.png"));
    EXPECT_TRUE(fs::exists(dir / "nutmeg.png"));
    // Kept for the docs when asked for.
    if (const char* out = std::getenv("TUNNEL_SCREENSHOT_DIR")) {
        fs::copy_file(dir / "kick.png", fs::path(out) / "kick.png", fs::copy_options::overwrite_existing);
        fs::copy_file(dir / "aim.png", fs::path(out) / "aim.png", fs::copy_options::overwrite_existing);
        fs::copy_file(dir / "nutmeg.png", fs::path(out) / "nutmeg.png", fs::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(scored) << "no planned kick scored:\n" << report;
}

bool KickRun::TryKick(std::string& report) {
    const int probeGap = 6;
    if (RunScript("wait 2\ndump-state a.json\nframes 6\ndump-state b.json\nquit\n") != 0) {
        ADD_FAILURE() << ReadFile(dir / "err.txt");
        return false;
    }
    const auto a = ReadJson(dir / "a.json"), b = ReadJson(dir / "b.json");
    EXPECT_EQ(a["scene"], "Game");
    EXPECT_TRUE(b["values"]["swipe"]["CanSwipe"].get<bool>());
    if (!b["values"].contains("kickTargets")) {
        ADD_FAILURE() << "no kick targets in the dump";
        return false;
    }
    const int scoreBefore = b["values"]["GameConstants"]["GameScore"].get<int>();

    for (int delay = 0; delay < kReleaseDelays; ++delay)
        if (KickAfter(a, b, probeGap, delay, scoreBefore, report)) return true;
    return false;
}

bool KickRun::KickAfter(const nlohmann::json& a, const nlohmann::json& b, int probeGap, int delay, int scoreBefore,
                        std::string& report) {
    // The delay, the press frame, one move frame, then the release frame.
    const int releaseFrames = delay + 3;
    auto kick = Plan(a, b, probeGap, releaseFrames);
    if (!kick) {
        report += "seed " + seed + ": no walker to aim at\n";
        return false;
    }

    std::ostringstream script;
    script << "wait 2\nframes 6\n"
           << (delay > 0 ? "frames " + std::to_string(delay) + "\n" : std::string())
           << "press " << kick->x1 << " " << kick->y1 << "\nframes 1\n"
           << "move " << (kick->x1 + kick->x2) / 2 << " " << (kick->y1 + kick->y2) / 2 << "\nframes 1\n"
           << "screenshot aim.png\n"
           << "release " << kick->x2 << " " << kick->y2 << "\nframes 1\n"
           << "dump-state launched.json\n"
           << "frames " << std::max(0, kick->crossingFrames - 1) << "\n"
           << "screenshot nutmeg.png\n"
           << "wait 1\n"
           << "dump-state after.json\n"
           << "screenshot kick.png\nquit\n";
    if (RunScript(script.str()) != 0) {
        ADD_FAILURE() << ReadFile(dir / "err.txt");
        return false;
    }
    const auto launched = ReadJson(dir / "launched.json"), after = ReadJson(dir / "after.json");
    EXPECT_EQ(launched["values"]["balls"].size(), 1u) << "the release made a ball";
    const bool scored = after["values"]["GameConstants"]["GameScore"].get<int>() == scoreBefore + 1 &&
                        (!after["values"].contains("hud") || after["values"]["hud"]["score"].get<int>() == scoreBefore + 1);
    if (scored && after["values"].contains("hud")) {
        EXPECT_EQ(after["values"]["hud"]["scoreText"], "Score : " + std::to_string(scoreBefore + 1))
            << "the score line shows the point";
        EXPECT_EQ(after["values"]["hud"]["handBallBagText"],
                  "x" + std::to_string(after["values"]["game"]["HandBalls"].get<int>()))
            << "the hand shown is the hand held";
    }
    report += "seed " + seed + " delay " + std::to_string(delay) + ": kick " + std::to_string(kick->x1) + "," + std::to_string(kick->y1) + " -> " +
              std::to_string(kick->x2) + "," + std::to_string(kick->y2) + " targets " +
              b["values"]["kickTargets"].dump() + "\n";
    return scored;
}

}  // namespace
