// Walkers and vehicles: hits, escapes, replacements, vehicle nutmegs, tyres.
#include "engine/Platform.h"
#include "test_field_fixture.h"

namespace field_test {
namespace {

// The cast is unchecked, so this needs a RecordingDevice as the platform device. The count is a
// running total.
int Vibrations() { return static_cast<engine::RecordingDevice&>(engine::Platform::device()).vibrations; }

// --- Walkers ---

class WalkerTest : public FieldTest {};

// Follows one hit from contact to recovery: the loss is reported and the ball deviated at once,
// the walker stands still through its stumble sprites, then walks, then takes up its frame cycle,
// while its colour goes to red and back.
TEST_F(WalkerTest, HitTimeline) {
    // Binary-exact clocks: frame 1/64 s, frames shown for 1/16 s.
    engine::Time::fixedDeltaTime = 1.0f / 64;
    const float dt = 1.0f / 64;
    PlayerManager* w = nullptr;
    FootballHandler* ball = nullptr;
    LoadWithManager([&](GameManagerGM*) {
        WalkerDef d;
        // 16 sprites a second at 1/64 s a frame is 4 engine frames for each sprite. Both are
        // powers of two, so adding them up gives no rounding error and the frame counts below can
        // be exact.
        d.fps = 16;
        d.stumbles = 2;
        w = MakeWalker(d);
    });
    engine::Time::fixedDeltaTime = 1.0f / 64;
    engine::Engine::RunFrames(4, dt);
    // The walker's lane is y = 1 and its outline is 1.2 high, so it covers 1.0 to 2.2 and a ball
    // at 1.5 on its centre line is well inside.
    ball = MakeBall({w->transform()->position().x, 1.5f});
    auto* ballCollider = ball->GetComponent<engine::CircleCollider2D>();
    engine::Engine::Frame(dt);  // contact, red tween starts
    EXPECT_EQ(Losses(), 1);
    EXPECT_FALSE(ballCollider->enabled());
    EXPECT_FALSE(ball->move) << "deviated";
    EXPECT_EQ(w->moveObjects->speed, 0.0f);
    EXPECT_EQ(w->spriteRenderer->sprite, w->stumbleSprites[0]);
    EXPECT_FALSE(w->IsInvoking("FrameAnimation"));
    const float x0 = w->transform()->position().x;

    // Stumble frames 4 frames apart; walk again one frame after the last
    // one's wait, the cycle two frames after that.
    int frame = 0, lastStumbleShown = -1, walking = -1, cycling = -1;
    // Notes the first frame of each event, with -1 for not seen yet. The limit of 39 frames ends
    // the loop if the walk cycle does not come back.
    for (frame = 1; frame < 40 && cycling < 0; ++frame) {
        engine::Engine::Frame(dt);
        if (lastStumbleShown < 0 && w->spriteRenderer->sprite == w->stumbleSprites[1]) lastStumbleShown = frame;
        if (walking < 0 && w->moveObjects->speed > 0) walking = frame;
        // Until the speed is restored the walker must stay exactly where it was hit.
        if (walking < 0) {
            EXPECT_FLOAT_EQ(w->transform()->position().x, x0) << frame;
        }
        if (cycling < 0 && w->IsInvoking("FrameAnimation")) cycling = frame;
    }
    EXPECT_EQ(lastStumbleShown, 4);
    // Worked through: the second stumble sprite shows at frame 4, its wait of 4 frames and one
    // more give walking at 9, and the cycle is back at 11.
    EXPECT_EQ(walking, lastStumbleShown + 4 + 1);
    EXPECT_EQ(cycling, walking + 2);
    float minGreen = 1;
    // The tweens take 0.5 + 0.2 = 0.7 s, about 45 frames. With the 11 already run, 48 more end
    // well after that, so the lowest green seen is the red peak and the final colour is the
    // settled one.
    for (int i = 0; i < 48; ++i) {
        engine::Engine::Frame(dt);
        minGreen = std::min(minGreen, w->spriteRenderer->color.g);
    }
    EXPECT_LT(minGreen, 0.01f) << "red at the end of the 0.5 s tween";
    EXPECT_EQ(w->spriteRenderer->color, engine::Color::White()) << "back to white over 0.2 s";
    EXPECT_EQ(Losses(), 1) << "one loss report";
    EXPECT_EQ(Vibrations(), 1);
}

// The ball is placed as in HitTimeline, so the flag alone makes the difference between a hit and
// no contact at all.
TEST_F(WalkerTest, PassThroughBallIsIgnored) {
    PlayerManager* w = nullptr;
    LoadWithManager([&](GameManagerGM*) { w = MakeWalker({}); });
    FootballHandler* ball = MakeBall({w->transform()->position().x, 1.5f});
    ball->isPassThroughPlayer = true;
    engine::Engine::RunFrames(3);
    EXPECT_EQ(Losses(), 0);
    EXPECT_TRUE(ball->GetComponent<engine::CircleCollider2D>()->enabled());
    EXPECT_TRUE(ball->move);
    EXPECT_GT(w->moveObjects->speed, 0.0f);
}

struct SwitchCase {
    const char* name;
    bool sound, vibration;
};
class WalkerSwitchTest : public WalkerTest, public ::testing::WithParamInterface<SwitchCase> {};

// The switches are set before the load because the footsteps are expected to be playing, or
// silent, as soon as it returns.
TEST_P(WalkerSwitchTest, SoundAndVibrationFollowTheirSwitches) {
    const SwitchCase& c = GetParam();
    SoundManager::SetSound(c.sound);
    GameConstants::SetVibration(c.vibration);
    PlayerManager* w = nullptr;
    LoadWithManager([&](GameManagerGM*) { w = MakeWalker({}); });
    EXPECT_EQ(w->footStepSource->isPlaying(), c.sound);
    MakeBall({w->transform()->position().x, 1.5f});
    engine::Engine::RunFrames(3);
    EXPECT_EQ(Losses(), 1) << "the hit itself does not depend on the switches";
    EXPECT_EQ(w->hitSource->isPlaying(), c.sound);
    EXPECT_EQ(Vibrations(), c.vibration ? 1 : 0);
}

// Each case after the first turns off one switch, so a failure tells which one leaks into the
// other. The names become part of the test names, which allow only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Switches, WalkerSwitchTest,
                         ::testing::Values(SwitchCase{"AllOn", true, true}, SwitchCase{"SoundOff", false, true},
                                           SwitchCase{"VibrationOff", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkerTest, FirstArrivalIsNoEscapeLaterOnesAre) {
    PlayerManager* w = nullptr;
    // Not on the manager's list, so the replacement hides nothing and the
    // walker keeps crossing.
    LoadWithManager([&](GameManagerGM*) {
        WalkerDef d;
        d.speed = 8;
        d.allowFlipY = false;
        w = MakeWalker(d);
    });
    int arrivals = 0;
    w->moveObjects->OnReachEndPosition.Add([&] { ++arrivals; });
    // Here n is the total number of arrivals to reach, not how many more to wait for. At most 2000
    // frames of 0.02 s, 40 s of game time, are run for one call.
    auto runTo = [&](int n) {
        for (int i = 0; i < 2000 && arrivals < n; ++i) engine::Engine::Frame(0.02f);
    };
    runTo(1);
    EXPECT_EQ(Losses(), 0);
    EXPECT_EQ(w->totalNutmegInOneSidedWalk, 0);
    runTo(2);
    EXPECT_EQ(Losses(), 1);
    // Switching the object off and on must not grant the walker another free first arrival, so the
    // next one brings the losses from 1 to 2.
    w->gameObject()->SetActive(false);
    engine::Engine::RunFrames(3);
    w->gameObject()->SetActive(true);
    runTo(3);
    EXPECT_EQ(Losses(), 2) << "an escape also after deactivate/activate";
}

// The end of the fade and the arrival at the boundary could both ask for a replacement. The test
// makes them overlap and checks that the manager moves on by a single walker and counts no escape.
TEST_F(WalkerTest, NutmeggedWalkerArrivingDuringFadeIsReplacedOnce) {
    std::vector<PlayerManager*> walkers;
    LoadWithManager([&](GameManagerGM* m) {
        for (int i = 0; i < 4; ++i) {
            WalkerDef d;
            d.name = "walker" + std::to_string(i);
            d.index = i;
            d.speed = 4;
            walkers.push_back(MakeWalker(d));
            // All of them start inactive, so the one found active after five frames was brought on
            // by the manager.
            walkers.back()->gameObject()->SetActive(false);
            m->playerManagers.push_back(walkers.back());
        }
    });
    engine::Engine::RunFrames(5);
    PlayerManager* w = nullptr;
    for (auto* p : walkers)
        if (p->gameObject()->activeSelf()) w = p;
    ASSERT_NE(w, nullptr);
    w->totalNutmegInOneSidedWalk = 0;
    // 0.2 s from the right boundary, as the ball leaves it after a nutmeg.
    const float edge = w->moveObjects->cameraRect.xMax() + w->moveObjects->offset;
    // The direction comes first because SetDirection also moves the walker to an edge, which would
    // undo the position set next.
    w->moveObjects->SetDirection();
    // 0.8 units at speed 4 take 0.2 s.
    w->transform()->SetPosition({edge - 0.8f, w->transform()->position().y, 0});
    // From here the test sets by hand the state of a walker that has just been nutmegged, then
    // starts the fade itself.
    w->change = true;
    w->isFadeOut = true;
    w->totalNutmegInOneSidedWalk += 1;
    w->FadeOutCharacter();
    const int counter0 = manager->slowCharCounter;
    engine::Engine::RunFor(1.0f);
    EXPECT_EQ(Losses(), 0) << "no escape";
    EXPECT_FALSE(w->gameObject()->activeSelf() && w->isFadeOut);
    // The counter runs through four walkers and wraps. From 3 to 0 this gives (0 - 3 + 4) % 4 = 1,
    // the same as from 0 to 1, while two replacements would give 2.
    EXPECT_EQ((manager->slowCharCounter - counter0 + 4) % 4, 1) << "one replacement";
    EXPECT_FALSE(w->change);
    EXPECT_FLOAT_EQ(w->spriteRenderer->color.a, 1.0f);
}

// --- Vehicles ---

class VehicleTest : public FieldTest {
protected:
    CarManager* car = nullptr;
    // Both speeds are cleared after the load so that the vehicle stays where a test puts it, even
    // if speed is set from initialSpeed again.
    void LoadCar(VehicleDef d = {}) {
        LoadWithManager([&](GameManagerGM*) { car = MakeVehicle(d); });
        car->moveObjects->speed = 0;
        car->moveObjects->initialSpeed = 0;
    }
    float CarX() const { return car->transform()->position().x; }
};

// The window is -0.3 to 0.3 with both ends left out: 0.29 is a nutmeg, 0.3 is not. A ball outside
// it loses its collider too, but counts neither as a success nor as a loss.
TEST_F(VehicleTest, WindowEndsAreNoNutmeg) {
    LoadCar();
    car->transform()->SetPosition({0, -1, 0});
    car->moveObjects->currentDirection = {0, 0};
    struct Shot {
        // The vehicle's x minus the ball's, so a positive value puts the ball on the left.
        float d;
        bool nutmeg;
    };
    for (Shot s : {Shot{-0.3f, false}, Shot{0.3f, false}, Shot{0.0f, true}, Shot{0.29f, true}, Shot{-0.5f, false}}) {
        SCOPED_TRACE(s.d);
        const int successes = manager->continuesNutmegCounter;
        // With the vehicle at y = -1 its body covers -0.6 to 0 and x from -1 to 1, so each of
        // these shots touches the body and only the window decides the result.
        FootballHandler* ball = MakeBall({CarX() - s.d, -0.2f});
        engine::Engine::RunFrames(2);
        EXPECT_FALSE(ball->GetComponent<engine::CircleCollider2D>()->enabled()) << "off whatever the outcome";
        EXPECT_EQ(ball->isPassThroughCar, s.nutmeg);
        EXPECT_EQ(manager->continuesNutmegCounter - successes, s.nutmeg ? 1 : 0);
        EXPECT_EQ(Losses(), 0);
        engine::GameObject::Destroy(ball->gameObject());
        engine::Engine::RunFor(1.0f);  // fade over, colliders back
        // The vehicle may have faded out and moved away, so it is made active and put back for the
        // next shot.
        car->gameObject()->SetActive(true);
        car->transform()->SetPosition({0, -1, 0});
    }
}

// Each pass loads a new scene, so the losses start from zero both times. The deflection is the
// same in both; only the report depends on the earlier nutmeg.
TEST_F(VehicleTest, TyreDeflectsAndReportsUnlessTheBallNutmeggedAWalker) {
    for (bool passedWalker : {false, true}) {
        SCOPED_TRACE(passedWalker);
        LoadCar();
        car->transform()->SetPosition({0, -1, 0});
        // The centre of the right wheel: x = 0.8, y = -1 + 0.2. With radius 0.1 the ball's top is
        // at -0.7, below the body's underside at -0.6, so it touches the tyre alone.
        FootballHandler* ball = MakeBall({0.8f, -0.8f});
        ball->isPassThroughPlayer = passedWalker;
        engine::Engine::RunFrames(2);
        EXPECT_FALSE(ball->move) << "deviated";
        EXPECT_EQ(ball->GetComponent<engine::SpriteRenderer>()->sortingOrder, 4);
        EXPECT_EQ(Losses(), passedWalker ? 0 : 1);
        EXPECT_FALSE(ball->isPassThroughCar);
    }
}

TEST_F(VehicleTest, NutmegThenLeavingTheTopIsOneSuccessNoMiss) {
    LoadCar();
    car->transform()->SetPosition({0, -1, 0});
    // This ball flies, starting well below the body's underside at -0.6.
    FootballHandler* ball = MakeBall({0, -3.6f}, 0.1f, true);
    ball->SetDirection({0, -3, 0});
    ball->SetSpeed(1.5f);
    engine::Engine::RunFor(1.5f);
    EXPECT_TRUE(ball->isPassThroughCar);
    EXPECT_EQ(manager->continuesNutmegCounter, 1);
    EXPECT_EQ(Losses(), 0);
}

TEST_F(VehicleTest, EscapesAfterTheFirstArrivalAndStaysOnTheField) {
    LoadCar();
    // Both are set because LoadCar has cleared both.
    car->moveObjects->speed = car->moveObjects->initialSpeed = 8;
    int arrivals = 0;
    car->moveObjects->OnReachEndPosition.Add([&] { ++arrivals; });
    for (int i = 0; i < 3000 && arrivals < 3; ++i) engine::Engine::Frame(0.02f);
    ASSERT_EQ(arrivals, 3);
    // Three arrivals make two losses, as the first arrival is free.
    EXPECT_EQ(Losses(), 2);
    EXPECT_TRUE(car->gameObject()->activeSelf());
    // An escape from a vehicle does not break the streak.
    EXPECT_EQ(manager->HandBalls, kHand - 2);
}

// The first ball is a nutmeg and starts the fade. The other two lie where a ball would be
// deflected by a tyre or counted as a nutmeg, so their being left alone can only come from the
// fade.
TEST_F(VehicleTest, FadingVehicleLetsASecondBallPass) {
    LoadCar();
    car->transform()->SetPosition({0, -1, 0});
    MakeBall({0, -0.2f});
    engine::Engine::RunFrames(3);
    ASSERT_EQ(manager->continuesNutmegCounter, 1);
    FootballHandler* second = MakeBall({0.8f, -0.8f});  // on a tyre
    FootballHandler* third = MakeBall({0, -0.2f});      // under the body
    engine::Engine::RunFrames(3);
    for (auto* b : {second, third}) {
        EXPECT_TRUE(b->GetComponent<engine::CircleCollider2D>()->enabled());
        EXPECT_TRUE(b->move);
    }
    EXPECT_EQ(manager->continuesNutmegCounter, 1);
    EXPECT_EQ(Losses(), 0);
}

TEST_F(VehicleTest, WheelSpinFollowsFacingAndSpeed) {
    LoadCar();
    Tyre* tyres[2] = {};
    auto angleOf = [](Tyre* t) {
        // World direction of the wheel's local x axis.
        engine::Vec2 v = t->transform()->LocalToWorld().ApplyVector({1, 0});
        return std::atan2(v.y, v.x) * engine::Rad2Deg;
    };
    auto wheels = car->gameObject()->GetComponentsInChildren<Tyre>();
    ASSERT_EQ(wheels.size(), 2u);
    tyres[0] = wheels[0];
    tyres[1] = wheels[1];
    tyres[1]->speed = 2;
    struct Case {
        float facingY;
        float sign;  // world turn: +1 counter-clockwise
    };
    for (Case c : {Case{0, -1}, Case{180, 1}}) {
        car->transform()->localEulerAngles = {0, c.facingY, 0};
        // One frame with the new facing before the starting angles are read.
        engine::Engine::Frame(1.0f / 60);
        const float a0 = angleOf(tyres[0]), b0 = angleOf(tyres[1]);
        engine::Engine::Frame(1.0f / 60);
        // atan2 jumps at 180 degrees. A wheel going from 179 to -175 gives -354, which the
        // remainder turns into the true step of 6.
        auto wrap = [](float d) { return std::remainder(d, 360.0f); };
        // 6 degrees in 1/60 s is one turn a second. The other wheel, with speed 2, makes half of
        // that, so a larger speed value means a slower wheel.
        EXPECT_NEAR(wrap(angleOf(tyres[0]) - a0), c.sign * 6.0f, 1e-3) << c.facingY;
        EXPECT_NEAR(wrap(angleOf(tyres[1]) - b0), c.sign * 3.0f, 1e-3) << c.facingY;
    }
}

}  // namespace
}  // namespace field_test
