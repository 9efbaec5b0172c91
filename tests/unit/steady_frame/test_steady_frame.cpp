// A steady frame of the game makes no heap allocation: the frame in which
// nothing is created, no picture is uploaded for the first time and no text
// changes, simulation and drawing both. This program links the counting
// global operator new of the benchmark, so the count is exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "ball/FootballHandler.h"
#include "ball/FootballSpawner.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "field/CarManager.h"
#include "field/MoveObjects.h"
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

    /// The scene's ball launcher (null when there is none).
    static Tolvar::Brisko::FootballSpawner* Spawner() {
        Tolvar::Brisko::FootballSpawner* spawner = nullptr;
        for (auto& obj : engine::SceneManager::ActiveScene()->objects())
            if (auto* s = obj->GetComponent<Tolvar::Brisko::FootballSpawner>()) spawner = s;
        return spawner;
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

// A ball in flight over the walkers is tested against them every frame; the
// frames of its flight in which nothing else happens allocate nothing
// either. Its collider is off, so that it meets nobody: only its flight and
// the walkers' test run.
TEST_F(SteadyFrame, ABallInFlightAllocatesNothing) {
    for (int i = 0; i < 600; ++i) Frame();
    Tolvar::Brisko::FootballSpawner* spawner = Spawner();
    ASSERT_TRUE(spawner && spawner->PlayerPrefab);
    // The street stands still, so that no walker or vehicle arrives (and
    // starts its turn) during a flight: the frames judged are the ball's.
    for (auto& obj : engine::SceneManager::ActiveScene()->objects())
        if (auto* move = obj->GetComponent<MoveObjects>()) move->speed = 0;
    int steady = 0;
    std::vector<std::string> failures;
    for (int kick = 0; kick < 4; ++kick) {
        // The extra balls are the test's: their misses must not end the game.
        if (GameManagerGM* gm = GameManagerGM::Instance.get(); gm && gm->HandBalls < 5) gm->HandBalls = 5;
        engine::GameObject* ball = engine::Instantiate(spawner->PlayerPrefab, spawner->transform()->position());
        ASSERT_TRUE(ball);
        auto* handler = ball->GetComponent<Tolvar::Brisko::FootballHandler>();
        ASSERT_TRUE(handler);
        handler->SetDirection({0.2f * float(kick - 2), 3.0f, 0});
        handler->SetSpeed(spawner->PlayerSpeed);
        ball->GetComponent<engine::CircleCollider2D>()->SetEnabled(false);
        const engine::Ref<engine::GameObject> alive(ball);
        Frame();  // its first frame
        // Judged: the frames it flies through from start to end, untouched
        // (not the one that reports its miss, nor any after a nutmeg).
        auto flying = [&] { return alive && ball->activeInHierarchy() && handler->move && !handler->isPassThroughPlayer; };
        for (int i = 0; i < 120 && flying(); ++i) {
            const FrameRecord r = Frame();
            if (!r.steady || !flying()) continue;
            ++steady;
            if (r.allocations != 0)
                failures.push_back("kick " + std::to_string(kick) + ", frame " + std::to_string(i) + ": " +
                                   std::to_string(r.allocations) + " allocations");
        }
        for (int i = 0; i < 150; ++i) Frame();  // gone, and its miss reported
    }
    EXPECT_GT(steady, 40) << "too few steady frames of a ball in flight to judge";
    EXPECT_TRUE(failures.empty()) << failures.size() << " steady frames allocated, first: "
                                  << (failures.empty() ? "" : failures.front());
}

// A vehicle's outline is split into convex pieces when the field is built:
// the step in which a vehicle first drives on makes none (nor anything else).
TEST_F(SteadyFrame, AVehicleSwitchedOnForTheFirstTimeAllocatesNothingInTheStep) {
    for (int i = 0; i < 60; ++i) Frame();
    GameManagerGM* gm = GameManagerGM::Instance.get();
    ASSERT_TRUE(gm);
    int tried = 0;
    for (CarManager* car : gm->carManagers) {
        if (car->gameObject()->activeSelf()) continue;
        car->gameObject()->SetActive(true);
        const std::uint64_t before = bench::AllocationsOnThisThread();
        engine::Physics2D::Step(kDt);
        EXPECT_EQ(bench::AllocationsOnThisThread() - before, 0u) << car->gameObject()->name;
        car->gameObject()->SetActive(false);
        ++tried;
    }
    EXPECT_GT(tried, 0) << "no vehicle waiting to drive on";
}

// A kicked ball's first physics steps, its collider on: its shape is made and
// it is tested against the whole field, and no list is made for it.
TEST_F(SteadyFrame, AKickedBallsFirstStepsAllocateNothing) {
    for (int i = 0; i < 120; ++i) Frame();
    Tolvar::Brisko::FootballSpawner* spawner = Spawner();
    ASSERT_TRUE(spawner && spawner->PlayerPrefab);
    for (int kick = 0; kick < 3; ++kick) {
        engine::GameObject* ball = engine::Instantiate(spawner->PlayerPrefab, spawner->transform()->position());
        ASSERT_TRUE(ball);
        auto* collider = ball->GetComponent<engine::CircleCollider2D>();
        ASSERT_TRUE(collider && collider->isActiveAndEnabled());
        for (int step = 0; step < 3; ++step) {
            const std::uint64_t before = bench::AllocationsOnThisThread();
            engine::Physics2D::Step(kDt);
            EXPECT_EQ(bench::AllocationsOnThisThread() - before, 0u) << "kick " << kick << ", step " << step;
        }
        EXPECT_TRUE(collider->inWorld());
        engine::GameObject::Destroy(ball);
        for (int i = 0; i < 30; ++i) Frame();
    }
}

}  // namespace
