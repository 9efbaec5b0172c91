// The tween manager: eases, timing, loops, callbacks, sequences, kills and
// target lifetimes. Time is driven directly through Tweens::Update.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

// Something a tween can be bound to and that a test can destroy.
struct Box : Object {
    float value = 0;
};

// Resets the engine before and after each test, so tweens and objects don't leak from one test
// into the next. TearDown runs before the members are destroyed, so box and log still exist while
// leftover tweens are dropped.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(true); }
    void TearDown() override { Engine::Reset(true); }

    // A float tween of box->value.
    Tween& ToValue(Box* b, float end, float duration) {
        // The first argument binds the tween to its target, which lets the manager find it by
        // target and drop it once the target is destroyed. The lambdas hold only a raw pointer and
        // don't keep the box alive.
        return Tweens::To(b, [b] { return b->value; }, [b](float v) { b->value = v; }, end, duration);
    }
    // Passes dt as both the scaled and the unscaled time, so tweens on either clock advance alike.
    // Several frames mean several separate updates, not one long one.
    static void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) Tweens::Update(dt, dt);
    }

    std::unique_ptr<Box> box = std::make_unique<Box>();
    std::vector<std::string> log;
};

}  // namespace

// --- Eases ---

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < int(Ease::Count); ++i) {
        Ease e = Ease(i);
        SCOPED_TRACE(EaseName(e));
        // The ends are compared exactly because other tests expect a finished tween to hold
        // precisely its end value.
        EXPECT_EQ(EvaluateEase(e, 0), 0.0f);
        EXPECT_EQ(EvaluateEase(e, 1), 1.0f);
        // Just inside the ends the curve is near its end value (no jumps).
        EXPECT_NEAR(EvaluateEase(e, 1e-4f), 0.0f, 0.02f);
        // The tolerance leaves room for steep curves: even a square-root rise reaches only 0.01 at
        // 1e-4, while a real jump at the end would exceed 0.02.
        EXPECT_NEAR(EvaluateEase(e, 1 - 1e-4f), 1.0f, 0.02f);
    }
}

TEST(TweenEase, KnownMidpoints) {
    struct Case { Ease ease; float t, expected; };
    // InQuad is t squared, so 0.5 gives 0.25, and OutQuad mirrors it to 0.75. Linear is tested at
    // 0.25 because at 0.5 it would equal the symmetric in-out curves, which all pass through the
    // middle.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},   {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.5f, 0.5f},  {Ease::InCubic, 0.5f, 0.125f},   {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutBounce, 0.5f, 0.5f}, {Ease::InOutElastic, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-4f);
    }
    // Back eases overshoot; clamped input.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_EQ(EvaluateEase(Ease::OutQuad, 2.0f), 1.0f);
    EXPECT_EQ(EvaluateEase(Ease::OutQuad, -1.0f), 0.0f);
}

// --- Timing ---

TEST_F(TweenTest, LinearTweenReachesItsEndExactlyAtItsDuration) {
    Box* b = box.get();
    ToValue(b, 10, 1.0f).SetEase(Ease::Linear);
    Step(1.0f / 60, 30);
    EXPECT_NEAR(b->value, 5.0f, 1e-3f);
    EXPECT_TRUE(Tweens::IsTweening(b));
    Step(1.0f / 60, 30);
    // Sixty float steps of 1/60 need not add up to exactly 1, yet the tween must finish on this
    // frame and land on 10 exactly. It also leaves the active list in that same update.
    EXPECT_EQ(b->value, 10.0f);
    EXPECT_FALSE(Tweens::IsTweening(b));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayIsHonouredAndStartIsReadWhenTheTweenStarts) {
    Box* b = box.get();
    ToValue(b, 10, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    EXPECT_TRUE(Tweens::IsTweening(b));  // a delayed tween counts
    Step(0.25f);
    b->value = 2;  // changed during the delay: the tween starts from here
    Step(0.25f);
    // The delay is just used up, so no tween time has passed yet. With 2 as the start, half the
    // duration then gives 2 + (10 - 2) * 0.5 = 6; a start read at creation would give 5.
    EXPECT_EQ(b->value, 2.0f);
    Step(0.5f);
    EXPECT_NEAR(b->value, 6.0f, 1e-4f);
    Step(0.5f);
    EXPECT_EQ(b->value, 10.0f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    Box* b = box.get();
    Box other;
    ToValue(b, 1, 1.0f);
    Tweens::To(&other, [&] { return other.value; }, [&](float v) { other.value = v; }, 1, 1.0f).SetUpdate(true);
    // Scaled time stands still while unscaled time runs for ten steps of 0.1, one full second.
    // SetUpdate(true) put the second tween on the unscaled clock, so only that one finishes.
    for (int i = 0; i < 10; ++i) Tweens::Update(0.0f, 0.1f);
    EXPECT_EQ(b->value, 0.0f);
    EXPECT_EQ(other.value, 1.0f);
    EXPECT_TRUE(Tweens::IsTweening(b));
}

TEST_F(TweenTest, RelativeAndFrom) {
    Box* b = box.get();
    b->value = 3;
    ToValue(b, 2, 1.0f).SetRelative();
    Step(1.0f);
    EXPECT_EQ(b->value, 5.0f);

    b->value = 4;
    // From swaps the ends: the given 10 becomes the start and the current 4 becomes the end, so
    // the halfway value is 7.
    ToValue(b, 10, 1.0f).From().SetEase(Ease::Linear);
    EXPECT_EQ(b->value, 10.0f);  // jumps to the "from" value at once
    Step(0.5f);
    EXPECT_NEAR(b->value, 7.0f, 1e-4f);
    Step(0.5f);
    EXPECT_EQ(b->value, 4.0f);
}

TEST_F(TweenTest, ZeroDurationLandsOnTheEndInOneStep) {
    Box* b = box.get();
    int completes = 0;
    ToValue(b, 7, 0).OnComplete([&] { ++completes; });
    Step(0.016f);
    EXPECT_EQ(b->value, 7.0f);
    EXPECT_EQ(completes, 1);
}

// --- Loops ---

TEST_F(TweenTest, EndlessRestartLoopKeepsStartingOverFromTheStartValue) {
    Box* b = box.get();
    int steps = 0;
    ToValue(b, 1, 1.0f).SetEase(Ease::Linear).SetLoops(-1).OnStepComplete([&] { ++steps; });
    // 81 steps of 0.25 are 20.25 seconds. A quarter is exact in binary, so no rounding drift
    // builds up, and the step callback fires once for each of the 20 finished cycles.
    Step(0.25f, 4 * 20 + 1);  // 20 cycles and a quarter
    EXPECT_NEAR(b->value, 0.25f, 1e-3f);
    EXPECT_EQ(steps, 20);
    EXPECT_TRUE(Tweens::IsTweening(b));
}

TEST_F(TweenTest, LoopTypes) {
    struct Case { LoopType type; float at1_5, at2; };
    const Case cases[] = {
        {LoopType::Restart, 0.5f, 1.0f},
        {LoopType::Yoyo, 0.5f, 0.0f},      // second cycle runs back to the start
        {LoopType::Incremental, 1.5f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        Box b;
        Tweens::To(&b, [&] { return b.value; }, [&](float v) { b.value = v; }, 1, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(2, c.type);
        // Three half steps reach 1.5 seconds, the middle of the second cycle. Restart and Yoyo
        // both read 0.5 there, one going up and the other coming back, so only the value at 2
        // seconds tells them apart. Incremental adds the second cycle on top of the first: 1 +
        // 0.5.
        Step(0.5f, 3);
        EXPECT_NEAR(b.value, c.at1_5, 1e-4f);
        Step(0.5f);
        EXPECT_NEAR(b.value, c.at2, 1e-4f);
        EXPECT_FALSE(Tweens::IsTweening(&b));
    }
}

// --- Callbacks ---

TEST_F(TweenTest, StartUpdateCompleteKillFireInOrderOnce) {
    Box* b = box.get();
    // Repeated updates are folded into one entry. The update callback calls log.back(), which
    // needs a non-empty log, so it relies on start having fired first.
    ToValue(b, 1, 0.5f)
        .SetDelay(0.2f)
        .OnStart([&] { log.push_back("start"); })
        .OnUpdate([&] { if (log.back() != "update") log.push_back("update"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill"); });
    Step(0.1f);
    EXPECT_TRUE(log.empty());
    // Ten more steps run well past the end at 0.7 seconds, so a callback firing twice would show
    // in the log. Kill fires after a normal finish too, not only after an explicit Kill.
    Step(0.1f, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "complete", "kill"}));
}

TEST_F(TweenTest, CallbacksMayKillThemselvesAndCreateNewTweens) {
    Box* b = box.get();
    Box second;
    Tween* self = nullptr;
    int updates = 0;
    // The callback runs only during Step, when self has already been assigned. Killing the running
    // tween and adding another from inside the update must not disturb the manager's pass over its
    // tweens.
    self = &ToValue(b, 1, 1.0f).OnUpdate([&] {
        ++updates;
        self->Kill();
        Tweens::To(&second, [&] { return second.value; }, [&](float v) { second.value = v; }, 5, 0.1f);
    });
    Step(0.1f);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(Tweens::IsTweening(b));
    EXPECT_TRUE(Tweens::IsTweening(&second));
    EXPECT_EQ(second.value, 0.0f);  // created during the update: starts with the next one
    Step(0.1f);
    EXPECT_EQ(second.value, 5.0f);
    EXPECT_EQ(updates, 1);
}

// --- Control ---

TEST_F(TweenTest, KillByTargetStopsItsTweensOnly) {
    Box* b = box.get();
    Box other;
    bool completed = false;
    ToValue(b, 1, 1.0f).OnComplete([&] { completed = true; });
    ToValue(b, 1, 1.0f).SetDelay(3);
    Tweens::To(&other, [&] { return other.value; }, [&](float v) { other.value = v; }, 1, 1.0f);
    Step(0.5f);
    float frozen = b->value;
    // The count is 2 because the tween still waiting in its delay is killed along with the running
    // one.
    EXPECT_EQ(Tweens::Kill(b), 2);
    EXPECT_FALSE(Tweens::IsTweening(b));
    EXPECT_TRUE(Tweens::IsTweening(&other));
    Step(0.5f, 4);
    EXPECT_EQ(b->value, frozen);
    EXPECT_FALSE(completed);
    EXPECT_EQ(other.value, 1.0f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
    Box* b = box.get();
    int completes = 0;
    ToValue(b, 8, 1.0f).SetDelay(1).OnComplete([&] { ++completes; });
    // The tween is still in its delay and no step has run, yet it must land on its end value and
    // report completion once.
    Tweens::Kill(b, true);
    EXPECT_EQ(b->value, 8.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, PausePlayRestartAndHandles) {
    Box* b = box.get();
    Tween& t = ToValue(b, 1, 1.0f).SetEase(Ease::Linear);
    // A handle can be kept after the tween is gone: it then tests false and get returns null. Once
    // the tween has finished, the test uses only the handle and no longer the reference t.
    TweenHandle h = t.Handle();
    Step(0.5f);
    t.Pause();
    Step(0.5f);
    EXPECT_NEAR(b->value, 0.5f, 1e-4f);
    EXPECT_TRUE(Tweens::IsTweening(b));
    t.Play();
    t.Restart();
    // Restart rewinds the value at once, without waiting for the next step.
    EXPECT_EQ(b->value, 0.0f);
    Step(0.25f);
    EXPECT_NEAR(b->value, 0.25f, 1e-4f);
    EXPECT_TRUE(h);
    Step(1.0f);
    EXPECT_FALSE(h);
    EXPECT_EQ(h.get(), nullptr);
    h.Kill();  // harmless on a finished tween
}

TEST_F(TweenTest, ResetKillsEverythingSilently) {
    Box* b = box.get();
    bool killed = false;
    ToValue(b, 1, 1.0f).OnKill([&] { killed = true; });
    Tweens::Sequence().AppendInterval(1);
    // The empty-looking sequence counts as well, since its interval is still pending. Reset drops
    // both without calling OnKill.
    EXPECT_EQ(Tweens::ActiveCount(), 2);
    Tweens::Reset();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_FALSE(killed);
}

// --- Target lifetime ---

TEST_F(TweenTest, TweenOfADestroyedTargetDiesWithoutTouchingIt) {
    int sets = 0, callbacks = 0;
    Box* b = box.get();
    // The getter and setter deliberately don't touch the box, so a call made after its destruction
    // would be counted instead of reading freed memory. After the reset, b serves only as an
    // address to look up.
    Tweens::To(b, [] { return 0.0f; }, [&](float) { ++sets; }, 1, 1.0f)
        .OnComplete([&] { ++callbacks; })
        .OnKill([&] { ++callbacks; });
    Step(0.1f);
    EXPECT_EQ(sets, 1);
    box.reset();
    EXPECT_FALSE(Tweens::IsTweening(b));
    Step(0.1f, 20);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TweenInsideASequenceDiesWithItsTargetWhileTheSequenceGoesOn) {
    int sets = 0;
    bool done = false;
    auto victim = std::make_unique<Box>();
    Tweens::Sequence()
        .Append(Tweens::To(victim.get(), [] { return 0.0f; }, [&](float) { ++sets; }, 1, 1.0f))
        .OnComplete([&] { done = true; });
    Step(0.5f);
    int before = sets;
    victim.reset();
    // Brings the sequence to 1.5 seconds, past its full length, so it completes although its only
    // tween is gone.
    Step(0.5f, 2);
    EXPECT_EQ(sets, before);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, TransformTweensMoveTheirObjectAndDieWithIt) {
    GameObject* go = GameObject::Create("mover");
    Tweens::Move(go, {2, 4, 0}, 1.0f).SetEase(Ease::Linear);
    Tweens::Scale(go, 3.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::Rotate(go, 90, 1.0f).SetEase(Ease::Linear);
    // Halfway from the origin, scale 1 and angle 0, the targets (2, 4, 0), 3 and 90 give (1, 2), 2
    // and 45.
    Step(0.5f);
    EXPECT_NEAR(go->transform.position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(go->transform.position().y, 2.0f, 1e-4f);
    EXPECT_NEAR(go->transform.localScale.x, 2.0f, 1e-4f);
    EXPECT_NEAR(go->transform.localEulerAngles.z, 45.0f, 1e-4f);
    Step(0.5f);
    EXPECT_EQ(go->transform.position(), (Vec3{2, 4, 0}));

    Tweens::MoveX(go, 10, 1.0f);
    Ref<GameObject> ref(go);
    GameObject::Destroy(go);
    Engine::Frame(1.0f / 60);  // destroyed at the end of this frame
    ASSERT_FALSE(ref);
    Step(0.5f, 4);  // would touch freed memory if the tween survived
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ShakeAndPunchReturnExactlyToTheStart) {
    GameObject* go = GameObject::Create("shaker");
    go->transform.localPosition = {1, 2, 0};
    go->transform.localScale = {1, 1, 1};
    Tweens::ShakePosition(go, 0.5f, 0.3f, 10);
    Tweens::PunchScale(go, {0.5f, 0.5f, 0}, 0.5f);
    Step(0.05f);
    EXPECT_NE(go->transform.localPosition, (Vec3{1, 2, 0}));
    EXPECT_NE(go->transform.localScale, (Vec3{1, 1, 1}));
    // Ten steps of 0.05 make up the full 0.5 seconds. The comparison is exact because a small
    // remainder would add up when the effects are repeated on one object.
    Step(0.05f, 9);
    EXPECT_EQ(go->transform.localPosition, (Vec3{1, 2, 0}));
    EXPECT_EQ(go->transform.localScale, (Vec3{1, 1, 1}));
}

// --- Sequences ---

TEST_F(TweenTest, SequenceOfCallbackIntervalCallbackFiresInOrderAtTheRightTimes) {
    std::vector<std::pair<std::string, int>> fired;  // name, frame
    int frame = 0;
    Tweens::Sequence()
        .AppendCallback([&] { fired.push_back({"first", frame}); })
        .AppendInterval(1.0f)
        .AppendCallback([&] { fired.push_back({"second", frame}); })
        .OnComplete([&] { fired.push_back({"complete", frame}); });
    // The callbacks capture frame by reference, so they record the step in which they fire. The
    // first sits at time 0 and fires on frame 1; ten steps of 0.1 end the interval on frame 10.
    // The five extra frames would expose a repeated call.
    for (frame = 1; frame <= 15; ++frame) Step(0.1f);
    using P = std::pair<std::string, int>;
    EXPECT_EQ(fired, (std::vector<P>{{"first", 1}, {"second", 10}, {"complete", 10}}));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequencePlacesAppendJoinInsertAndPrepend) {
    Box a, b, c;
    // The return type is spelled out because a lambda would otherwise return the tween by value
    // instead of a reference to the managed one.
    auto to = [](Box& x, float end, float d) -> Tween& {
        return Tweens::To(&x, [&x] { return x.value; }, [&x](float v) { x.value = v; }, end, d).SetEase(Ease::Linear);
    };
    engine::Sequence& s = Tweens::Sequence()
        .Append(to(a, 1, 1))   // 0..1
        .Join(to(b, 1, 2))     // 0..2
        .Append(to(c, 1, 1))   // 2..3
        .PrependInterval(0.5f);  // all half a second later
    // The second Append starts at 2, after the longest tween so far and not after the last
    // appended one. It ends at 3, and the half second in front makes 3.5.
    EXPECT_FLOAT_EQ(s.Duration(), 3.5f);
    Step(1.0f);
    EXPECT_NEAR(a.value, 0.5f, 1e-4f);
    EXPECT_NEAR(b.value, 0.25f, 1e-4f);
    EXPECT_EQ(c.value, 0.0f);
    EXPECT_TRUE(Tweens::IsTweening(&c));  // placed, not started yet
    Step(2.0f);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 1.0f);
    EXPECT_NEAR(c.value, 0.5f, 1e-4f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);  // tweens inside a sequence are not counted
    Step(0.5f);
    EXPECT_EQ(c.value, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, LoopingSequencesRestartOrPlayBack) {
    struct Case { LoopType type; float atEndOfSecondCycle; int callbacks; };
    const Case cases[] = {
        {LoopType::Restart, 1.0f, 2},  // the callback at 0 fires at the top of every cycle
        {LoopType::Yoyo, 0.0f, 2},     // and when played back over it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        Box b;
        int calls = 0;
        Tweens::Sequence()
            .AppendCallback([&] { ++calls; })
            .Append(Tweens::To(&b, [&] { return b.value; }, [&](float v) { b.value = v; }, 1, 1.0f))
            .SetLoops(2, c.type);
        Step(0.5f);
        // This step crosses the end of the first cycle at 1 second and stops at 1.25, so the
        // callback at the boundary has to fire even though no step lands on it. The next step ends
        // at 2 seconds.
        Step(0.75f);  // into the second cycle
        EXPECT_TRUE(Tweens::IsTweening(&b));
        Step(0.75f);
        EXPECT_EQ(b.value, c.atEndOfSecondCycle);
        EXPECT_EQ(calls, c.callbacks);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, KillingASequenceStopsItsTweensAndCallbacks) {
    Box* b = box.get();
    int calls = 0;
    // Passing b binds the sequence itself to the target, so Kill(b) ends the whole sequence. The
    // later steps run past 1 second, where its callback would have fired.
    engine::Sequence& s = Tweens::Sequence(b)
        .Append(ToValue(b, 1, 1.0f))
        .AppendCallback([&] { ++calls; });
    TweenHandle h = s.Handle();
    Step(0.5f);
    EXPECT_TRUE(Tweens::IsTweening(b));
    float frozen = b->value;
    Tweens::Kill(b);
    EXPECT_FALSE(h);
    Step(0.5f, 3);
    EXPECT_EQ(b->value, frozen);
    EXPECT_EQ(calls, 0);
}
