// A ball in flight: misses at the top, nutmeg tests against the walkers that
// were on the field at the kick, the window's ends, several walkers in one
// frame, and the deviated path.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Values.h"
#include "engine/render/SpriteRenderer.h"
#include "art/Walkers.h"
#include "engine/physics/Collider2D.h"
#include "field/CarManager.h"
#include "field/MoveObjects.h"
#include "field/PlayerManager.h"
#include "scenes/GameField.h"
#include "scenes/GameScene.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"
#include "art/Vehicles.h"
#include "engine/Image.h"
#include "screens/NutmegBurst.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "test_ball_fixture.h"

using namespace ball_test;

namespace {

constexpr float dt = 1 / 60.f;

class FlightTest : public BallTest {
protected:
    /// Core, launcher and HUD; `walkers` builds walkers after them.
    void Load(std::function<void()> walkers = {}) {
        LoadCore([walkers](GameManagerGM* m) {
            BuildGameLauncher(m);
            BuildGameHud(m);
            if (walkers) walkers();
        });
        StartUp();
        manager->HandBalls = 5;
        spawner = engine::GameObject::Find("launcher")->GetComponent<FootballSpawner>();
    }

    /// A walker standing on a lane: feet at (x, y), depth 0, nutmeg marker
    /// (child 2) at the feet; the window [xMin, xMax] is around the marker.
    static PlayerManager* AddWalker(const std::string& name, float x, float y, float xMin, float xMax) {
        auto* obj = engine::GameObject::Create(name);
        obj->transform.localPosition = {x, y, 0};
        engine::GameObject::Create("body", &obj->transform);
        engine::GameObject::Create("shadow", &obj->transform);
        engine::GameObject::Create("nutmeg", &obj->transform);
        auto* w = obj->AddComponent<PlayerManager>();
        w->zHeight = y;
        w->xMin = xMin;
        w->xMax = xMax;
        return w;
    }

    /// Kicks with this swipe vector; the new ball.
    FootballHandler* Kick(Vec3 direction) {
        spawner->SpawnPlayer(direction);
        engine::GameObject* ball = nullptr;
        for (auto& obj : engine::SceneManager::ActiveScene()->objects())
            if (obj->name == "ball" && obj->activeSelf()) {
                if (auto* h = obj->GetComponent<FootballHandler>(); h && h->fTime == 0 && h->move) ball = obj.get();
            }
        return ball ? ball->GetComponent<FootballHandler>() : nullptr;
    }

    /// Where the ball will be after the next frame (the same sums the ball does).
    Vec3 NextPosition(FootballHandler* b) const {
        const float step = std::min(dt, engine::Time::maximumDeltaTime) * std::max(0.0f, engine::Time::timeScale);
        Tolvar::Brisko::BallFlight flight = b->Flight();
        if (b->fTime == 0) flight.origin = spawner->transform()->position();
        return flight.PointAt(b->fTime + step * b->Speed());
    }

    int Score() const { return GameUIManager::Instance->gamePlayPanel->score; }
    /// Nutmeg bursts on show now, and whether each one drawn shows "+1".
    static int BurstsShowing() {
        NutmegBurst* burst = GameUIManager::Instance->gamePlayPanel->nutmegBurst.get();
        int n = 0;
        for (const NutmegBurst::Slot& s : burst->slots)
            if (s.root && s.t >= 0 && s.root->gameObject()->activeSelf() && s.numberText && s.numberText->text == "+1") ++n;
        return n;
    }
    /// Times a clip was started since the history was last cleared.
    static int Plays(const std::string& clip) {
        const auto& h = engine::Audio::History();
        return int(std::count_if(h.begin(), h.end(), [&](const engine::Audio::PlayRecord& r) { return r.clipName == clip; }));
    }

    FootballSpawner* spawner = nullptr;
};

TEST_F(FlightTest, PlainMissReportsOnceAndEndsThatFrame) {
    Load();
    engine::Audio::ClearHistory();
    FootballHandler* b = Kick({0, -3, 0});
    ASSERT_NE(b, nullptr);
    engine::Ref<engine::GameObject> ball(b->gameObject());
    int frames = 0;
    while (ball->activeSelf() && frames < 200) {
        EXPECT_EQ(manager->HandBalls, 5);
        engine::Engine::Frame(dt);
        ++frames;
    }
    ASSERT_TRUE(ball);
    EXPECT_FALSE(ball->activeSelf());
    EXPECT_GT(ball->transform.position().y, 3.5f);
    EXPECT_TRUE(b->turnOff);
    EXPECT_EQ(manager->HandBalls, 4);
    EXPECT_EQ(Plays("MissAww"), 1) << "the miss is heard";
    EXPECT_EQ(BurstsShowing(), 0);
    engine::Engine::RunFor(2.5f);
    EXPECT_EQ(manager->HandBalls, 4);
    EXPECT_FALSE(ball) << "the 2 s timer destroys the ball";
}

TEST_F(FlightTest, CurveShrinksTheBallAndSetsDepthToHeight) {
    Load();
    FootballHandler* b = Kick({-0.5f, -2, 0});
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->Speed(), spawner->PlayerSpeed);
    engine::Engine::RunFrames(10, dt);
    const Vec3 p = b->transform()->position();
    EXPECT_FLOAT_EQ(p.z, p.y);
    EXPECT_GT(p.x, 0.0f) << "swipe vector points left, the ball goes right";
    EXPECT_NEAR(b->transform()->localScale.x, 1 - 0.55f * 10 * dt / spawner->PlayerSpeed, 1e-4f);
    EXPECT_NEAR(b->fTime, 10 * dt * spawner->PlayerSpeed, 1e-5f);
    ExpectVec(b->startPosition, {0, -3.6f, 0});
}

// The flight's predictions are the ball's own sums: the frame a kick first
// reaches a height, its curve parameter and size then, and its size and
// place at a curve parameter.
TEST_F(FlightTest, FlightPredictsTheBallFrameByFrame) {
    Load();
    FootballHandler* b = Kick({0.3f, -2.5f, 0});
    ASSERT_NE(b, nullptr);
    Tolvar::Brisko::BallFlight flight = b->Flight();
    flight.origin = spawner->transform()->position();
    const float height = 0.5f;
    const auto reach = flight.FirstReaching(height, dt);
    ASSERT_TRUE(reach.reached);
    int frames = 0;
    while (b->transform()->position().y < height && frames < 200) {
        engine::Engine::Frame(dt);
        ++frames;
    }
    EXPECT_EQ(frames, reach.frames);
    EXPECT_FLOAT_EQ(b->fTime, reach.t);
    EXPECT_FLOAT_EQ(b->transform()->localScale.x, reach.scale);
    EXPECT_NEAR(flight.ScaleAt(b->fTime), b->transform()->localScale.x, 1e-5f);
    ExpectVec(b->transform()->position(), flight.PointAt(b->fTime));
    EXPECT_FALSE(flight.FirstReaching(100.0f, dt, 90).reached) << "beyond the field";
}

// Balls that must not report a miss when they leave the top.
enum class Outcome { Nutmegged, CountedByVehicle, Deviated };

class NoMissTest : public FlightTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(NoMissTest, LeavesWithoutAMissReport) {
    const Outcome o = GetParam();
    Load([o] {
        if (o == Outcome::Nutmegged) AddWalker("walker", 0, 1.1f, -0.3f, 0.3f);
    });
    FootballHandler* b = Kick({0, -3, 0});
    ASSERT_NE(b, nullptr);
    if (o == Outcome::CountedByVehicle) b->isPassThroughCar = true;
    engine::Engine::RunFrames(5, dt);
    if (o == Outcome::Deviated) b->DeviateBall();
    engine::Engine::RunFor(2.5f);
    EXPECT_EQ(manager->HandBalls, 5);
    EXPECT_EQ(Score(), o == Outcome::Nutmegged ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Balls, NoMissTest,
                         ::testing::Values(Outcome::Nutmegged, Outcome::CountedByVehicle, Outcome::Deviated));

TEST_F(FlightTest, NutmegScoresReportsAndFadesTheWalker) {
    PlayerManager* w = nullptr;
    Load([&w] { w = AddWalker("walker", 0.2f, 1.1f, -0.3f, 0.3f); });
    w->totalNutmegInOneSidedWalk = 0;
    FootballHandler* b = Kick({0, -3, 0});
    engine::Engine::RunFor(1.0f);
    EXPECT_TRUE(b->isPassThroughPlayer);
    EXPECT_EQ(Score(), 1);
    EXPECT_EQ(manager->continuesNutmegCounter, 1);
    EXPECT_EQ(w->totalNutmegInOneSidedWalk, 1);
    EXPECT_TRUE(w->isFadeOut);
}

// With a window per walk frame, the frame on show decides: its marker and
// window (mirrored with the walker), and none at all while the legs are closed.
struct LegGapCase {
    const char* name;
    int frame;
    bool facingLeft;
    float aim;  // ball x relative to the walker's feet
    bool nutmeg;
};

class LegGapTest : public FlightTest, public ::testing::WithParamInterface<LegGapCase> {};

TEST_P(LegGapTest, TheFrameOnShowDecides) {
    const LegGapCase& c = GetParam();
    PlayerManager* w = nullptr;
    Load([&w] { w = AddWalker("walker", 0.0f, 1.1f, 0, 0); });
    w->frameWindows = {{0.2f, -0.1f, 0.1f}, {0.2f, 1, -1}, {0.0f, -0.05f, 0.05f}};
    if (c.facingLeft) w->transform()->localEulerAngles = {0, 180, 0};
    w->SetColliderForSprite(c.frame);
    EXPECT_FLOAT_EQ(w->transform()->GetChild(2)->localPosition.x, w->frameWindows[std::size_t(c.frame)].markerX);
    EXPECT_FLOAT_EQ(w->xMin, w->frameWindows[std::size_t(c.frame)].xMin);
    EXPECT_FLOAT_EQ(w->xMax, w->frameWindows[std::size_t(c.frame)].xMax);
    spawner->transform()->localPosition.x = c.aim;
    FootballHandler* b = Kick({0, -3, 0});
    auto* sprite = b->GetComponent<engine::SpriteRenderer>();
    const int inFront = sprite->sortingOrder;
    // Through the legs it is behind the walkers (drawn under them) from the
    // frame of the nutmeg on; otherwise it stays in front.
    for (int frame = 0; frame < 60; ++frame) {
        engine::Engine::Frame(dt);
        EXPECT_EQ(sprite->sortingOrder, b->isPassThroughPlayer ? 4 : inFront) << "frame " << frame;
    }
    EXPECT_EQ(b->isPassThroughPlayer, c.nutmeg);
}

INSTANTIATE_TEST_SUITE_P(Flight, LegGapTest,
                         ::testing::Values(LegGapCase{"OpenGap", 0, false, 0.2f, true},
                                           LegGapCase{"BesideTheGap", 0, false, -0.2f, false},
                                           LegGapCase{"MirroredGap", 0, true, -0.2f, true},
                                           LegGapCase{"MirroredBeside", 0, true, 0.2f, false},
                                           LegGapCase{"ClosedLegs", 1, false, 0.2f, false},
                                           LegGapCase{"OtherFramesGap", 2, false, 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The gap the ball is judged against is the one for its size as drawn when
// it gets there (the walker's table of gaps by ball size), not the frame's
// gap for a typical ball: wider for a ball that fits through more of it,
// narrower for one that fits through less.
struct DrawnSizeGapCase {
    const char* name;
    float frameHalf, sizedHalf;  // half-widths of the frame's own gap and of the gap for the ball's size
    bool nutmeg;
};

class DrawnSizeGapTest : public FlightTest, public ::testing::WithParamInterface<DrawnSizeGapCase> {};

TEST_P(DrawnSizeGapTest, TheGapForTheBallsSizeDecides) {
    const DrawnSizeGapCase& c = GetParam();
    PlayerManager* w = nullptr;
    Load([&w] { w = AddWalker("walker", 0.0f, 1.1f, 0, 0); });
    w->CancelInvoke();
    w->frameWindows = {{0.0f, -c.frameHalf, c.frameHalf}};
    // Every ball size between these two gets the same sized gap.
    w->gapTable.radii = {10.0f, 0.001f};
    w->gapTable.windows = {{{0.0f, -c.sizedHalf, c.sizedHalf}}, {{0.0f, -c.sizedHalf, c.sizedHalf}}};
    w->SetColliderForSprite(0);
    spawner->transform()->localPosition.x = 0.2f;
    FootballHandler* b = Kick({0, -3, 0});
    ASSERT_NE(b, nullptr);
    engine::Engine::RunFrames(60, dt);
    EXPECT_EQ(b->isPassThroughPlayer, c.nutmeg);
    EXPECT_EQ(Score(), c.nutmeg ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Flight, DrawnSizeGapTest,
                         ::testing::Values(DrawnSizeGapCase{"WiderForItsSize", 0.05f, 0.3f, true},
                                           DrawnSizeGapCase{"NarrowerForItsSize", 0.3f, 0.05f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightTest, WalkerThatCameOnAfterTheKickIsNotTested) {
    PlayerManager* late = nullptr;
    Load([&late] {
        late = AddWalker("late", 0, 1.1f, -0.5f, 0.5f);
        late->gameObject()->SetActive(false);
    });
    FootballHandler* b = Kick({0, -3, 0});
    ASSERT_NE(b, nullptr);
    late->gameObject()->SetActive(true);
    EXPECT_TRUE(b->playerManager.empty());
    engine::Engine::RunFor(1.5f);
    EXPECT_FALSE(b->isPassThroughPlayer);
    EXPECT_EQ(Score(), 0);
    EXPECT_EQ(manager->HandBalls, 4) << "it left the top as a miss";
    // The next ball does see it.
    manager->HandBalls = 5;
    Kick({0, -3, 0});
    engine::Engine::RunFor(1.0f);
    EXPECT_EQ(Score(), 1);
}

// The window's ends: d = marker x - ball x on the crossing frame.
struct EdgeCase {
    const char* name;
    bool atMin;   // the end set from d: xMin (else xMax)
    bool onePast; // the end one float step past d, so d is just outside
    bool nutmeg;
};

class WindowEdgeTest : public FlightTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(WindowEdgeTest, EndsOfTheWindowCount) {
    const EdgeCase c = GetParam();
    PlayerManager* w = nullptr;
    Load([&w] { w = AddWalker("walker", 0.3f, 1.1f, -10, 10); });
    FootballHandler* b = Kick({-0.7f, -3, 0});
    ASSERT_NE(b, nullptr);
    bool crossed = false;
    for (int i = 0; i < 120 && !crossed; ++i) {
        const Vec3 next = NextPosition(b);
        if (next.z >= w->zHeight) {
            crossed = true;
            const float d = w->transform()->GetChild(2)->position().x - next.x;
            if (c.atMin) w->xMin = c.onePast ? std::nextafter(d, 100.0f) : d;
            else w->xMax = c.onePast ? std::nextafter(d, -100.0f) : d;
        }
        engine::Engine::Frame(dt);
    }
    ASSERT_TRUE(crossed);
    EXPECT_EQ(b->passCounter, 1);
    EXPECT_EQ(b->isPassThroughPlayer, c.nutmeg);
    EXPECT_EQ(Score(), c.nutmeg ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, WindowEdgeTest,
                         ::testing::Values(EdgeCase{"AtXMin", true, false, true},
                                           EdgeCase{"AtXMax", false, false, true},
                                           EdgeCase{"OneStepPastXMin", true, true, false},
                                           EdgeCase{"OneStepPastXMax", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlightTest, TwoWalkersInOneFrameGiveTwoPointsAndTwoReports) {
    PlayerManager* a = nullptr;
    PlayerManager* c = nullptr;
    Load([&] {
        a = AddWalker("a", -0.1f, 1.75f, -0.4f, 0.4f);
        c = AddWalker("c", 0.15f, 1.75f, -0.4f, 0.4f);
    });
    FootballHandler* b = Kick({0, -3, 0});
    while (!a->isFadeOut && !c->isFadeOut && b->gameObject()->activeSelf()) engine::Engine::Frame(dt);
    EXPECT_TRUE(a->isFadeOut);
    EXPECT_TRUE(c->isFadeOut);
    EXPECT_EQ(Score(), 2);
    EXPECT_EQ(manager->continuesNutmegCounter, 2);
    EXPECT_EQ(b->passCounter, 2);
}

TEST_F(FlightTest, MissedWalkerEndsTheTestsForWalkersFurtherUp) {
    PlayerManager* near = nullptr;
    PlayerManager* far = nullptr;
    Load([&] {
        near = AddWalker("near", 2.0f, 0.45f, -0.3f, 0.3f);  // ball passes far from its legs
        far = AddWalker("far", 0, 2.4f, -0.5f, 0.5f);
    });
    FootballHandler* b = Kick({0, -3, 0});
    engine::Engine::RunFor(1.5f);
    EXPECT_FALSE(near->isFadeOut);
    EXPECT_FALSE(far->isFadeOut) << "tests stop once passCounter is above 1";
    EXPECT_EQ(b->passCounter, 2);
    EXPECT_EQ(Score(), 0);
}

TEST_F(FlightTest, DeviatedBallFallsBackAndGrows) {
    Load();
    FootballHandler* b = Kick({-0.5f, -3, 0});
    engine::Engine::RunFrames(20, dt);
    const Vec3 before = b->transform()->position();
    const float scale = b->transform()->localScale.x;
    b->DeviateBall();
    ExpectVec(b->Direction(), {0.5f, 3, 0});
    EXPECT_FALSE(b->move);
    engine::Engine::RunFrames(20, dt);
    const Vec3 after = b->transform()->position();
    EXPECT_LT(after.y, before.y);
    EXPECT_GT(b->transform()->localScale.x, scale);
    EXPECT_NEAR(b->dTime, 20 * dt, 1e-5f);
}

TEST_F(FlightTest, DeviatedStepsAddUpAndSetDepthFromTheLastStep) {
    Load();
    FootballHandler* b = Kick({-0.6f, -3, 0});
    engine::Engine::RunFrames(5, dt);
    b->DeviateBall();
    // After the negation the angle points along the finger's motion.
    const float a = std::sqrt(0.6f * 0.6f + 3.0f * 3.0f);
    const float theta = std::atan2(3.0f, 0.6f);
    const float g = engine::Physics2D::gravity.Length();
    Vec3 want = b->transform()->position();
    float scale = b->transform()->localScale.x;
    float t = 0;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        engine::Engine::Frame(dt);
        const float step = engine::Time::deltaTime;
        t += step;
        const float dx = a / 5 * t * std::cos(theta);
        const float dy = a / 5 * t * std::sin(theta) - 0.5f * g * t * t;
        want = {want.x + dx, want.y + dy, -dy};
        scale += 0.25f * step / b->Speed();
        ExpectVec(b->transform()->position(), want);
        EXPECT_NEAR(b->transform()->localScale.x, scale, 1e-5f);
    }
}

TEST_F(FlightTest, BallLivesTwoSecondsFromItsFirstFrame) {
    Load();
    FootballHandler* kicked = Kick({0, -3, 0});
    ASSERT_NE(kicked, nullptr);
    engine::Ref<FootballHandler> b(kicked);
    engine::Engine::Frame(dt);  // its first frame
    b->DeviateBall();           // stays active: only the timer can end it
    engine::Engine::RunFor(1.9f);
    EXPECT_TRUE(b) << "still in flight before 2 s";
    engine::Engine::RunFor(0.2f);
    EXPECT_FALSE(b) << "destroyed 2 s after its first frame";
}

TEST_F(FlightTest, StateDumpListsBallsInFlight) {
    Load();
    Kick({0, -3, 0});
    engine::Engine::RunFrames(3, dt);
    nlohmann::json v = engine::Values::Collect();
    ASSERT_TRUE(v.contains("balls"));
    ASSERT_EQ(v["balls"].size(), 1u);
    EXPECT_TRUE(v["balls"][0]["move"].get<bool>());
    EXPECT_LT(v["balls"][0]["scale"].get<float>(), 1.0f);
    EXPECT_TRUE(v["swipe"]["CanSwipe"].get<bool>());
}

// The walk frame changes in the very frame the ball is first drawn past the
// walker's depth line (the walk cycle's timed call comes after the ball's
// update): the frame drawn then is the one the ball is judged against.
struct PoseChangeCase {
    const char* name;
    bool openBefore, openAfter;  // the legs in the frame shown before, and in the one drawn with the ball
    bool nutmeg;
};

class PoseChangeTest : public FlightTest, public ::testing::WithParamInterface<PoseChangeCase> {};

TEST_P(PoseChangeTest, ThePoseDrawnWithTheBallDecides) {
    const PoseChangeCase& c = GetParam();
    PlayerManager* w = nullptr;
    Load([&w] { w = AddWalker("walker", 0.0f, 1.1f, 0, 0); });
    const PlayerManager::FrameWindow open{0.0f, -0.2f, 0.2f}, closed{0.0f, 1, -1};
    w->frameWindows = {c.openBefore ? open : closed, c.openAfter ? open : closed};
    w->animationSprites = {nullptr, nullptr};
    w->CancelInvoke();  // the walk frames are changed by hand below
    w->currentFrameIndex = 0;
    w->FrameAnimation();  // frame 0 on show; frame 1 next
    FootballHandler* b = Kick({0, -3, 0});
    ASSERT_NE(b, nullptr);
    int frames = 0;
    while (NextPosition(b).z < w->zHeight && frames++ < 200) engine::Engine::Frame(dt);
    ASSERT_LT(frames, 200);
    // Due half-way through the next frame: it runs after that frame's updates.
    w->Invoke("FrameAnimation", [w] { w->FrameAnimation(); }, dt * 0.5f);
    engine::Engine::Frame(dt);
    ASSERT_GE(b->transform()->position().z, w->zHeight) << "drawn past the depth line";
    ASSERT_EQ(w->currentColliderIndex, 1) << "the new walk frame is drawn with it";
    EXPECT_EQ(b->isPassThroughPlayer, c.nutmeg) << "in the frame the ball passes";
    engine::Engine::RunFrames(3, dt);
    EXPECT_EQ(b->isPassThroughPlayer, c.nutmeg);
    EXPECT_EQ(Score(), c.nutmeg ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Flight, PoseChangeTest,
                         ::testing::Values(PoseChangeCase{"LegsOpenAsItPasses", false, true, true},
                                           PoseChangeCase{"LegsClosedAsItPasses", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A street walker frozen in its most open walk frame, and the game's ball
// kicked straight up at it: drawn passing between the feet clear of them it
// is a nutmeg; drawn over a foot it is a hit.
enum class Pass { BetweenTheFeet, OverAFoot, BesideTheWalker };
struct DrawnPassCase {
    const char* name;
    Pass pass;
};

class DrawnPassTest : public FlightTest, public ::testing::WithParamInterface<DrawnPassCase> {};

TEST_P(DrawnPassTest, WhatIsDrawnAtTheFeetDecides) {
    const DrawnPassCase& c = GetParam();
    constexpr int index = 0;
    PlayerManager* w = nullptr;
    Load([&w] {
        engine::GameObject* obj = field::BuildWalker(index, GameArtPixelsPerUnit());
        obj->GetComponent<MoveObjects>()->SetEnabled(false);
        obj->transform.localPosition.x = 0.3f;
        w = obj->GetComponent<PlayerManager>();
    });
    w->CancelInvoke();
    int frame = 0;
    for (int f = 0; f < int(w->frameWindows.size()); ++f)
        if (w->frameWindows[std::size_t(f)].xMax > w->frameWindows[std::size_t(frame)].xMax) frame = f;
    w->SetColliderForSprite(frame);
    w->spriteRenderer->sprite = w->animationSprites[std::size_t(frame)];
    const float marker = w->transform()->GetChild(2)->position().x;
    const float half = w->xMax;
    ASSERT_GT(half, 0.0f);
    const art::WalkerArt look = art::MakeWalker(index, GameArtPixelsPerUnit());
    const engine::Vec3 feet = w->transform()->position();
    const float scale = field::WalkerScale(index);
    // Centred in the gap; a ball's radius beyond its end: over the foot; or
    // clear of the walker's outer foot, beside it.
    float outerFoot = -1e9f;
    for (engine::Vec2 p : look.outlines[std::size_t(frame)])
        if (p.y < 0.3f) outerFoot = std::max(outerFoot, feet.x + p.x * scale);
    const float startX = c.pass == Pass::BetweenTheFeet ? marker
                         : c.pass == Pass::OverAFoot    ? marker + half + field::kBallRadius * 0.8f
                                                        : outerFoot + field::kBallRadius * 1.4f;
    spawner->transform()->localPosition.x = startX;
    const bool overFoot = c.pass == Pass::OverAFoot, nutmeg = c.pass == Pass::BetweenTheFeet;
    FootballHandler* b = Kick({0, -3, 0});
    ASSERT_NE(b, nullptr);

    // The disc as drawn in each frame in front of the walker's depth line,
    // and where it passes that line (between two drawn frames), against the
    // walker's picture.
    bool touched = false;
    const auto discTouches = [&](engine::Vec3 p, float r) {
        for (int k = 0; k < 72; ++k)
            for (float rr = 0; rr <= r; rr += r / 8) {
                const float a = float(k) * 2 * 3.14159265f / 72;
                const engine::Vec2 q{p.x + rr * std::cos(a), p.y + rr * std::sin(a)};
                if (art::FrameOpaqueAt(look, frame, {(q.x - feet.x) / scale, (q.y - feet.y) / scale})) return true;
            }
        return false;
    };
    const float radius = b->GetComponent<engine::CircleCollider2D>()->radius;
    engine::Vec3 before = b->transform()->position();
    float rBefore = radius * b->transform()->localScale.x;
    for (int i = 0; i < 120 && b->move; ++i) {
        engine::Engine::Frame(dt);
        if (!b->move) break;
        const engine::Vec3 p = b->transform()->position();
        const float r = radius * b->transform()->localScale.x;
        if (p.z >= w->zHeight) {
            const float k = (w->zHeight - before.z) / (p.z - before.z);
            touched = touched || discTouches(before + (p - before) * k, rBefore + (r - rBefore) * k);
            break;
        }
        touched = touched || discTouches(p, r);
        before = p;
        rBefore = r;
    }
    int burstsSeen = BurstsShowing();
    for (int i = 0; i < 30; ++i) {
        engine::Engine::Frame(dt);
        burstsSeen = std::max(burstsSeen, BurstsShowing());
    }
    EXPECT_EQ(touched, overFoot) << "drawn over the foot, or clear of the walker";
    EXPECT_EQ(burstsSeen, nutmeg ? 1 : 0) << "a burst and \"+1\" for the nutmeg only";
    EXPECT_EQ(b->isPassThroughPlayer, nutmeg);
    EXPECT_EQ(Score(), nutmeg ? 1 : 0);
    EXPECT_EQ(b->move, !overFoot) << "deflected off the foot, else flying on";
    // Once it is gone: the nutmeg keeps the hand; the hit, and the ball that
    // flew on beside the walker and left the top, each cost a ball.
    engine::Ref<engine::GameObject> ball(b->gameObject());
    for (int i = 0; i < 150 && ball && ball->activeSelf(); ++i) engine::Engine::Frame(dt);
    EXPECT_EQ(manager->HandBalls, nutmeg ? 5 : 4);
}

INSTANTIATE_TEST_SUITE_P(Flight, DrawnPassTest,
                         ::testing::Values(DrawnPassCase{"BetweenTheFeet", Pass::BetweenTheFeet},
                                           DrawnPassCase{"OverAFoot", Pass::OverAFoot},
                                           DrawnPassCase{"BesideTheWalker", Pass::BesideTheWalker}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a parked vehicle between its wheels: a nutmeg, and from that frame on
// the ball is drawn behind the vehicle's body (its sorting order below it).
TEST_F(FlightTest, BallUnderAVehicleIsDrawnBehindItsBody) {
    CarManager* car = nullptr;
    Load([&car] {
        engine::GameObject* obj = field::BuildVehicle(1, GameArtPixelsPerUnit());
        obj->GetComponent<MoveObjects>()->SetEnabled(false);
        obj->transform.localPosition.x = 0.2f;
        car = obj->GetComponent<CarManager>();
    });
    spawner->transform()->localPosition.x = car->transform()->position().x;
    FootballHandler* b = Kick({0, -3, 0});
    ASSERT_NE(b, nullptr);
    auto* sprite = b->GetComponent<engine::SpriteRenderer>();
    const int bodyOrder = car->GetComponent<engine::SpriteRenderer>()->sortingOrder;
    EXPECT_GT(sprite->sortingOrder, bodyOrder) << "in front before it gets there";
    bool counted = false;
    int burstsSeen = 0;
    for (int i = 0; i < 90 && b->gameObject()->activeSelf(); ++i) {
        engine::Engine::Frame(dt);
        burstsSeen = std::max(burstsSeen, BurstsShowing());
        if (b->isPassThroughCar) counted = true;
        if (counted) {
            EXPECT_LT(sprite->sortingOrder, bodyOrder) << "frame " << i;
        }
    }
    EXPECT_TRUE(counted);
    EXPECT_EQ(Score(), 1);
    EXPECT_EQ(burstsSeen, 1) << "a burst and \"+1\" under the vehicle";
}

// A weak kick's ball rising beside a wheel of the city bus: drawn clear of
// the wheel in every frame and then under the body, it is a nutmeg, though it
// would not fit beside the wheel at the wheel's height; a little further out
// it is drawn over the wheel and the tyre takes it.
struct BesideTheWheelCase {
    const char* name;
    float aside;  // ball start x - vehicle x
    bool overWheel;
};

class BesideTheWheelTest : public FlightTest, public ::testing::WithParamInterface<BesideTheWheelCase> {};

TEST_P(BesideTheWheelTest, WhatIsDrawnBesideTheWheelDecides) {
    const BesideTheWheelCase& c = GetParam();
    CarManager* car = nullptr;
    Load([&car] {
        engine::GameObject* obj = field::BuildVehicle(3, GameArtPixelsPerUnit());
        obj->GetComponent<MoveObjects>()->SetEnabled(false);
        obj->transform.localPosition.x = 0.2f;
        car = obj->GetComponent<CarManager>();
    });
    ASSERT_EQ(car->wheelCentres.size(), 2u);
    spawner->transform()->localPosition.x = car->transform()->position().x + c.aside;
    FootballHandler* b = Kick({0, -1.5f, 0});
    ASSERT_NE(b, nullptr);
    const float radius = b->GetComponent<engine::CircleCollider2D>()->radius;
    // Closest the drawn disc comes to either wheel's disc (negative: overlap).
    float closest = 1e9f;
    for (int i = 0; i < 120 && b->move && !b->isPassThroughCar; ++i) {
        engine::Engine::Frame(dt);
        const engine::Vec3 p = b->transform()->position();
        const float r = radius * b->transform()->localScale.x;
        for (engine::Vec2 w : car->wheelCentres) {
            const engine::Vec2 centre{car->transform()->position().x + w.x, car->transform()->position().y + w.y};
            const float gap = std::hypot(p.x - centre.x, p.y - centre.y) - r - car->wheelRadius;
            closest = std::min(closest, gap);
        }
    }
    engine::Engine::RunFrames(30, dt);
    if (c.overWheel) {
        EXPECT_LT(closest, 0.0f) << "drawn over the wheel";
        EXPECT_FALSE(b->isPassThroughCar);
        EXPECT_EQ(manager->HandBalls, 4) << "the tyre takes a hand ball";
        EXPECT_EQ(Score(), 0);
    } else {
        EXPECT_GT(closest, car->wheelClearance) << "drawn clear of the wheels";
        EXPECT_TRUE(b->isPassThroughCar);
        EXPECT_EQ(manager->HandBalls, 5);
        EXPECT_EQ(Score(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Flight, BesideTheWheelTest,
                         ::testing::Values(BesideTheWheelCase{"ClearOfTheWheel", -0.42f, false},
                                           BesideTheWheelCase{"ClearOfTheOtherWheel", 0.42f, false},
                                           BesideTheWheelCase{"OverTheWheel", -0.52f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ground shadows and the ball's trail are drawn art, not colliders: a
// shadow at the feet of a walker and under a vehicle, drawn beneath them; the
// ball's shadow with it, and its trail of puffs only once it flies, at the
// places it was drawn at before. No collider comes with any of them.
TEST_F(FlightTest, ShadowsAndTrailAreDrawnArtWithoutColliders) {
    PlayerManager* w = nullptr;
    CarManager* car = nullptr;
    Load([&w, &car] {
        engine::GameObject* walker = field::BuildWalker(0, GameArtPixelsPerUnit());
        walker->GetComponent<MoveObjects>()->SetEnabled(false);
        walker->transform.localPosition.x = -2.0f;
        w = walker->GetComponent<PlayerManager>();
        engine::GameObject* vehicle = field::BuildVehicle(1, GameArtPixelsPerUnit());
        vehicle->GetComponent<MoveObjects>()->SetEnabled(false);
        vehicle->transform.localPosition.x = 2.4f;
        car = vehicle->GetComponent<CarManager>();
    });
    w->CancelInvoke();

    // A walker: the shadow at its feet, drawn under it; its colliders are
    // its walk frames' outlines and nothing else.
    engine::GameObject* shadow = nullptr;
    for (int i = 0; i < w->transform()->childCount(); ++i)
        if (w->transform()->GetChild(i)->gameObject()->name == "shadow") shadow = w->transform()->GetChild(i)->gameObject();
    ASSERT_NE(shadow, nullptr);
    auto* shadowSprite = shadow->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(shadowSprite && shadowSprite->sprite && shadowSprite->enabled());
    EXPECT_LT(shadowSprite->sortingOrder, w->spriteRenderer->sortingOrder);
    EXPECT_NEAR(shadow->transform.position().y, w->transform()->position().y, 0.05f) << "at the feet";
    const auto walkerColliders = w->gameObject()->GetComponentsInChildren<engine::Collider2D>(true);
    EXPECT_EQ(walkerColliders.size(), w->animationSprites.size());
    for (engine::Collider2D* c : walkerColliders) EXPECT_EQ(c->gameObject(), w->gameObject());

    // A vehicle: its picture carries a faint shadow on the road under the
    // gap (below the underbody, where no collider reaches); its colliders
    // are the body's outline above the gap and the wheels.
    const art::VehicleArt look = art::MakeVehicle(1, GameArtPixelsPerUnit());  // slot 1: the van
    const engine::Image& body = car->GetComponent<engine::SpriteRenderer>()->sprite->texture->image();
    const int groundRow = int(std::lround((1.0f - look.bodyPivot.y) * float(body.height)));
    const float groundAlpha = float(body.Pixel(body.width / 2, groundRow)[3]) / 255.0f;
    EXPECT_GT(groundAlpha, 0.05f) << "a shadow under the vehicle";
    EXPECT_LT(groundAlpha, 0.5f) << "a faint one: the gap stays readable";
    int bodyColliders = 0, wheelColliders = 0;
    for (engine::Collider2D* c : car->gameObject()->GetComponentsInChildren<engine::Collider2D>(true)) {
        if (auto* circle = dynamic_cast<engine::CircleCollider2D*>(c)) {
            EXPECT_FLOAT_EQ(circle->radius, car->wheelRadius);
            ++wheelColliders;
        } else if (auto* poly = dynamic_cast<engine::PolygonCollider2D*>(c)) {
            for (engine::Vec2 p : poly->points) EXPECT_GE(p.y, look.gapTop - 1e-4f) << "nothing below the underbody";
            ++bodyColliders;
        }
    }
    EXPECT_EQ(wheelColliders, 2);
    EXPECT_GE(bodyColliders, 1);

    // The ball: one collider, its own drawn disc; its shadow drawn from the
    // start, the trail only once it has moved, each puff at an earlier place.
    FootballHandler* b = Kick({0, -3, 0});
    ASSERT_NE(b, nullptr);
    const auto ballColliders = b->gameObject()->GetComponentsInChildren<engine::Collider2D>(true);
    ASSERT_EQ(ballColliders.size(), 1u);
    EXPECT_EQ(ballColliders[0]->gameObject(), b->gameObject());
    EXPECT_FLOAT_EQ(static_cast<engine::CircleCollider2D*>(ballColliders[0])->radius, field::kBallRadius);
    engine::SpriteRenderer* ballShadow = nullptr;
    std::vector<engine::SpriteRenderer*> puffs;
    for (int i = 0; i < b->transform()->childCount(); ++i) {
        engine::GameObject* child = b->transform()->GetChild(i)->gameObject();
        if (child->name == "ballShadow") ballShadow = child->GetComponent<engine::SpriteRenderer>();
        if (child->name == "ballTrail") puffs.push_back(child->GetComponent<engine::SpriteRenderer>());
    }
    ASSERT_NE(ballShadow, nullptr);
    ASSERT_EQ(puffs.size(), 3u);
    const int ballOrder = b->GetComponent<engine::SpriteRenderer>()->sortingOrder;
    const auto litPuffs = [&] {
        return int(std::count_if(puffs.begin(), puffs.end(), [](engine::SpriteRenderer* r) { return r->enabled(); }));
    };
    EXPECT_EQ(litPuffs(), 0) << "no trail before the ball has flown";
    std::vector<engine::Vec3> drawnAt{b->transform()->position()};
    for (int i = 0; i < 6; ++i) {
        engine::Engine::Frame(dt);
        drawnAt.push_back(b->transform()->position());
        EXPECT_EQ(litPuffs(), std::min(i + 1, 3)) << "frame " << i;
    }
    EXPECT_TRUE(ballShadow->enabled());
    EXPECT_EQ(ballShadow->sortingOrder, ballOrder - 1) << "just behind the ball";
    for (std::size_t k = 0; k < puffs.size(); ++k) {
        const engine::Vec3 at = puffs[k]->transform()->position(), was = drawnAt[drawnAt.size() - 2 - k];
        EXPECT_NEAR(at.x, was.x, 1e-4f) << "puff " << k;
        EXPECT_NEAR(at.y, was.y, 1e-4f) << "puff " << k;
        EXPECT_EQ(puffs[k]->sortingOrder, ballOrder - 1);
        if (k > 0) {
            EXPECT_LT(puffs[k]->color.a, puffs[k - 1]->color.a) << "older puffs fainter";
        }
    }
}

}  // namespace

