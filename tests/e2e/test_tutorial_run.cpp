// The whole lesson in the real binary, by pointer input only: slide the ball
// along the kick line, kick, nutmeg the walker, tap the bag, answer yes. A
// probe run finds where the walker is once it comes; the kick is then timed
// so that the ball meets its marker, trying a few release frames because
// whether the legs are open depends on the walk frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>
#include <algorithm>
#include <sstream>
#include <string>

#include "ball/BallFlight.h"
#include "engine/physics/Physics2D.h"
#include "scenes/GameField.h"
#include "tests/e2e/BinaryHarness.h"

namespace fs = std::filesystem;

namespace {

constexpr float kCanvasPerUnit = 192;
constexpr float kFrame = 1 / 60.0f;
// The kick: straight up from the middle of the kick line, 600 canvas units.
constexpr float kPressY = 1600, kSwipe = 600;

// Slide the ball (step 1 -> 2), wait for swiping, kick (step 3), wait for the walker.
const char* kOpening =
    "frames 30\nscreenshot step1.png\n"
    "press 540 1800\nframes 1\nmove 760 1800\nframes 2\nmove 540 1800\nframes 2\nrelease\nframes 90\n"
    "screenshot step2.png\n"
    "wait 4.5\n"
    "press 540 1600\nframes 1\nmove 540 1300\nframes 1\nrelease 540 1000\nframes 60\n"
    "screenshot step3.png\n"
    "wait 6.2\n"
    "dump-state a.json\nframes 6\ndump-state b.json\n";

class TutorialRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override { dir = e2e::MakeTempDir("tunnel-tutorial"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int RunScript(const std::string& text) {
        std::ofstream(dir / "script.txt", std::ios::binary) << text;
        return e2e::Run(dir, {"--headless", "--data-dir", (dir / "data").string(), "--scene", "Tutorial", "--seed",
                              "3", "--script", "script.txt"})
            .status;
    }
    // Frames from a release until the ball's depth reaches `zHeight`.
    static int CrossingFrames(float zHeight) {
        const Tolvar::Brisko::BallFlight flight{.origin = {0, field::kKickLineY, field::kKickLineY},
                                                .direction = {0, -kSwipe / kCanvasPerUnit},
                                                .speed = field::kBallSpeed,
                                                .gravity = engine::Physics2D::gravity.Length()};
        return flight.FirstReaching(zHeight, kFrame).frames;
    }
};

TEST_F(TutorialRun, WholeLessonByPointerEndsInTheGame) {
    fs::create_directories(dir / "data");
    ASSERT_EQ(RunScript(std::string(kOpening) + "quit\n"), 0) << e2e::ReadFile(dir / "err.txt");
    const auto a = e2e::ReadJson(dir / "a.json"), b = e2e::ReadJson(dir / "b.json");
    ASSERT_EQ(b["scene"], "Tutorial");
    const auto& tb = b["values"]["tutorial"];
    EXPECT_TRUE(tb["gotoStep2"].get<bool>());
    EXPECT_TRUE(tb["gotoStep3"].get<bool>());
    ASSERT_TRUE(tb["player"].get<bool>()) << "the walker came 6 s after the kick";
    ASSERT_EQ(b["values"]["kickTargets"].size(), 1u);
    const auto& wa = a["values"]["kickTargets"][0];
    const auto& wb = b["values"]["kickTargets"][0];
    const float vx = (wb["x"].get<float>() - wa["x"].get<float>()) / 6;
    ASSERT_GT(std::fabs(vx), 1e-4f) << "the walker is walking";
    // Release delays after the probe, best first: the ball flies straight up
    // at x = 0 and is tested about `crossing` frames after the press; a walk
    // frame shows for three display frames at an unknown phase, so a delay
    // is as good as the number of phases whose leg gap holds the ball.
    const int crossing = 2 + CrossingFrames(wb["zHeight"].get<float>());
    const auto& frames = wb["frames"];
    const int count = int(frames.size());
    ASSERT_GT(count, 0);
    std::vector<std::pair<int, int>> delays;  // (phases that fit, delay)
    for (int delay = 0; delay < 400; ++delay) {
        const int n = delay + crossing;
        const float x = wb["x"].get<float>() + vx * float(n);
        int fit = 0;
        for (int phase = 0; phase < 3; ++phase) {
            const auto& f = frames[(wb["frame"].get<int>() + (n + phase) / 3) % count];
            const float d = x + f["markerOffset"].get<float>();
            fit += f["xMin"].get<float>() + 0.01f <= d && d <= f["xMax"].get<float>() - 0.01f;
        }
        if (fit > 0) delays.push_back({-fit, delay});
    }
    std::sort(delays.begin(), delays.end());
    ASSERT_FALSE(delays.empty()) << "the walker's legs never open over the kick";
    if (delays.size() > 8) delays.resize(8);

    bool nutmeg = false;
    std::string tried;
    for (auto [fit, delay] : delays) {
        std::ostringstream s;
        s << kOpening << (delay > 0 ? "frames " + std::to_string(delay) + "\n" : std::string())
          << "press 540 " << kPressY << "\nframes 1\nmove 540 " << kPressY - kSwipe / 2 << "\nframes 1\n"
          << "screenshot aim.png\n"
          << "release 540 " << kPressY - kSwipe << "\nframes 1\n"
          << "frames 40\ndump-state kicked.json\nscreenshot nutmeg.png\n"
          << "wait 1\nscreenshot welldone.png\n"
          << "wait 13\ndump-state bag.json\nscreenshot bag.png\n"
          << "click stockObject\nframes 8\nscreenshot flying.png\nframes 20\n"
          << "wait 2\ndump-state question.json\nscreenshot question.png\n"
          << "click yesButton\nwait 6\nexpect-scene Game\nscreenshot game.png\nquit\n";
        const int status = RunScript(s.str());
        tried += "delay " + std::to_string(delay) + ": status " + std::to_string(status) + " " +
                 e2e::ReadFile(dir / "err.txt") + "\n";
        if (status != 0) continue;
        const auto kicked = e2e::ReadJson(dir / "kicked.json");
        if (kicked["values"]["tutorial"]["infoText"] != "Well done!" &&
            e2e::ReadJson(dir / "bag.json")["values"]["tutorial"]["bag"] != true)
            continue;
        nutmeg = true;
        break;
    }
    ASSERT_TRUE(nutmeg) << tried;
    const auto bag = e2e::ReadJson(dir / "bag.json")["values"]["tutorial"];
    EXPECT_TRUE(bag["bag"].get<bool>());
    EXPECT_FALSE(bag["player"].get<bool>()) << "hidden after the nutmeg";
    const auto question = e2e::ReadJson(dir / "question.json")["values"]["tutorial"];
    EXPECT_EQ(question["ballbagText"], "199");
    EXPECT_EQ(question["currentBagText"], "X11");
    EXPECT_TRUE(question["question"].get<bool>());
    if (const char* out = std::getenv("TUNNEL_SCREENSHOT_DIR"))
        for (const char* shot : {"step1.png", "step2.png", "step3.png", "aim.png", "nutmeg.png", "welldone.png",
                                 "bag.png", "flying.png", "question.png", "game.png"})
            fs::copy_file(dir / shot, fs::path(out) / ("tutorial-" + std::string(shot)),
                          fs::copy_options::overwrite_existing);
}

}  // namespace
