// A steady frame of the game makes no heap allocation: the frame in which
// nothing is created, no picture is uploaded for the first time and no text
// changes, simulation and drawing both. This program links the counting
// global operator new of the benchmark, so the count is exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameData.h"
#include "game/GameManagerGM.h"
#include "tools/bench/CountingNew.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct FrameRecord {
    std::uint64_t allocations = 0;
    bool steady = false;
};

class SteadyFrame : public ::testing::Test {
protected:
    void SetUp() override {
        BootDef def;
        def.drawHeadlessFrames = true;  // drawing is part of the frame
        def.temporaryName = "tunnel-steady";
        def.seed = 3;
        def.firstScene = "Game";
        def.beforeFirstScene = [] {
            GameConstants::SetGocrazy(true);
            GameData bag;
            bag.TotalBallInStock = 500;
            FileManager::Save(bag, GameManagerGM::GameDataPath());
        };
        std::string error;
        ASSERT_TRUE(Boot::Start(def, &error)) << error;
    }
    void TearDown() override { Boot::Stop(); }

    /// One frame, with what it allocated and whether it was steady.
    FrameRecord Frame() {
        engine::Scene* scene = engine::SceneManager::ActiveScene();
        const std::size_t objects = scene ? scene->objects().size() : 0;
        const int texts = engine::Text::RenderCount(), uploads = engine::Renderer::UploadCount();
        const std::uint64_t before = bench::AllocationsOnThisThread();
        engine::Engine::Frame(kDt);
        FrameRecord r;
        r.allocations = bench::AllocationsOnThisThread() - before;
        scene = engine::SceneManager::ActiveScene();
        r.steady = scene && scene->objects().size() == objects && engine::Text::RenderCount() == texts &&
                   engine::Renderer::UploadCount() == uploads;
        return r;
    }
};

// The walkers walk and swap their outlines, come and go, the vehicles drive,
// the HUD and the street are drawn: no frame of that allocates once the
// pictures it draws have been seen.
TEST_F(SteadyFrame, AllocatesNothing) {
    // Nobody plays: the field alone, the hand's one ball waiting.
    for (int i = 0; i < 600; ++i) Frame();
    int steady = 0;
    std::vector<std::string> failures;
    for (int i = 0; i < 600; ++i) {
        const FrameRecord r = Frame();
        if (!r.steady) continue;
        ++steady;
        if (r.allocations != 0)
            failures.push_back("frame " + std::to_string(i) + ": " + std::to_string(r.allocations) + " allocations");
    }
    EXPECT_GT(steady, 300) << "too few steady frames to judge";
    EXPECT_TRUE(failures.empty()) << failures.size() << " steady frames allocated, first: "
                                  << (failures.empty() ? "" : failures.front());
}

}  // namespace
