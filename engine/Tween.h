#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Object;
class GameObject;
class Sequence;
struct LifeToken;

// --- Eases ---

/// Ease curves: map linear progress 0..1 to eased progress. Every curve gives
/// 0 at 0 and 1 at 1; Back and Elastic overshoot in between. Shake jitters
/// around the end value with a decaying amplitude before settling on it.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Shake,
    Count  ///< number of curves, not a curve
};

/// Eased progress for linear progress t (clamped to 0..1).
float EvaluateEase(Ease ease, float t);
/// The curve's name as written in code ("OutQuad"), for logs and tests.
const char* EaseName(Ease ease);

/// How a looping tween repeats: Restart jumps back to the start value each
/// cycle, Yoyo plays every other cycle backwards, Incremental adds the change
/// again each cycle (a move of +1 ends at +2, +3, ...).
enum class LoopType { Restart, Yoyo, Incremental };

class Tween;

/// A weak handle to a tween, safe to keep across frames: get() gives null once
/// the tween was killed or completed.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::uint64_t id) : id_(id) {}
    Tween* get() const;
    bool IsActive() const { return get() != nullptr; }
    explicit operator bool() const { return IsActive(); }
    /// Kills the tween if it is still alive (see Tween::Kill).
    void Kill(bool complete = false) const;
    std::uint64_t id() const { return id_; }

private:
    std::uint64_t id_ = 0;
};

// --- Tween ---

/// Animates one value from a start to an end over a duration along an ease,
/// for a target object. Created by the Tweens functions and owned by the tween
/// manager: a Tween& stays valid until the tween is killed or completes (keep a
/// TweenHandle to hold on to it longer). Options return the tween so calls
/// chain:
///
///     engine::Tweens::Move(ball, {0, 3, 0}, 0.5f)
///         .SetEase(engine::Ease::OutBack)
///         .SetDelay(0.2f)
///         .OnComplete([this] { Land(); });
///
/// The start value is read when the tween starts, i.e. at its first update
/// after the delay; OnStart fires then. A tween whose target was destroyed is
/// dropped silently before its next step (no setter, no callbacks).
class Tween {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // --- Options (set them right after creating the tween) ---
    /// Default OutQuad (Linear for sequences).
    Tween& SetEase(Ease ease);
    /// Seconds to wait before the tween starts; only before the first cycle.
    Tween& SetDelay(float seconds);
    /// Total number of cycles (1 = play once, -1 = endless).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// true: runs on unscaled (real) time, so it also runs at time scale 0.
    /// Default false: scaled time. Ignored for a tween inside a sequence.
    Tween& SetUpdate(bool unscaledTime);
    /// The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    /// Plays backwards: jumps to the end value now (or to current + end when
    /// `relative`) and tweens to the current value. No effect on sequences.
    Tween& From(bool relative = false);
    Tween& OnStart(std::function<void()> fn);
    /// After every step that changed the value.
    Tween& OnUpdate(std::function<void()> fn);
    /// At the end of every cycle, the last one included.
    Tween& OnStepComplete(std::function<void()> fn);
    /// Once, when the last cycle ends (never for endless loops unless completed
    /// with Complete()).
    Tween& OnComplete(std::function<void()> fn);
    /// When the tween is killed or completes (not when its target died).
    Tween& OnKill(std::function<void()> fn);
    /// A name for Tweens::KillId / IsTweeningId.
    Tween& SetId(std::string id);
    /// The object whose destruction ends the tween and that Tweens::Kill /
    /// IsTweening match. Null: no target.
    Tween& SetTarget(const Object* target);

    // --- Control ---
    /// Stops the tween for good; with `complete` it first jumps to its end
    /// (firing OnComplete). OnKill fires. Safe from inside its own callbacks.
    void Kill(bool complete = false);
    void Pause();
    void Play();
    /// Jumps to the end of the last cycle (of the current cycle for endless
    /// loops), fires OnComplete, then the tween is killed.
    void Complete();
    /// Back to the start value and time 0 (with the delay again unless
    /// includeDelay is false), playing.
    void Restart(bool includeDelay = true);

    // --- State ---
    /// Not killed and not completed.
    bool IsActive() const;
    bool IsPlaying() const { return IsActive() && !paused_; }
    bool IsComplete() const { return completed_; }
    /// The delay is over and the start value was read.
    bool IsStarted() const { return started_; }
    /// Seconds of one cycle, or of all cycles plus the delay (-1 if endless).
    float Duration(bool includeLoops = false) const;
    /// Seconds played since creation (delay included).
    float Elapsed() const { return float(elapsed_); }
    /// Progress 0..1 through the current cycle (before the ease).
    float ElapsedPercentage() const { return cycleProgress_; }
    int CompletedLoops() const { return cycle_ + (completed_ ? 1 : 0); }
    const Object* Target() const { return target_; }
    const std::string& Id() const { return stringId_; }
    TweenHandle Handle() const { return TweenHandle(serial_); }
    bool IsSequence() const { return isSequence_; }
    /// Placed in a sequence (driven by it).
    bool IsNested() const { return parent_ != nullptr; }

protected:
    Tween();
    float duration_ = 0;
    Ease ease_ = Ease::OutQuad;
    bool isSequence_ = false;
    bool killed_ = false;
    bool started_ = false;
    LoopType loopType_ = LoopType::Restart;

    /// Reads the start value (first start only).
    virtual void Begin() {}
    /// Puts the value at eased progress `eased` of cycle `cycle`.
    virtual void Apply(int cycle, float eased) = 0;
    /// Puts the value back to its start, without callbacks.
    virtual void Rewind() {}
    virtual void ApplyFrom(bool /*relative*/) {}
    virtual void SetRelativeFlag(bool /*relative*/) {}

    bool TargetAlive() const;
    /// Plays the tween at `elapsed` seconds since its creation (delay
    /// included): start, cycle ends, value, completion. Time may go backwards
    /// (a tween inside a yoyo sequence).
    void Render(double elapsed);
    void RewindAll();

private:
    friend class Sequence;
    friend struct TweenManager;
    void ApplyCycle(int cycle, float frac);
    void CompleteNow();

    std::uint64_t serial_ = 0;
    const Object* target_ = nullptr;
    std::weak_ptr<LifeToken> token_;
    std::string stringId_;
    float delay_ = 0;
    int loops_ = 1;
    bool unscaled_ = false;
    bool paused_ = false;
    bool completed_ = false;
    Sequence* parent_ = nullptr;
    double elapsed_ = 0;
    int cycle_ = 0;
    float cycleProgress_ = 0;
    std::function<void()> onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

// --- Sequence ---

/// A timeline of tweens, intervals and callbacks, itself a tween (delay, loops,
/// callbacks, nesting). The tweens placed in it are driven by it, not on their
/// own. Build it fully before it starts (i.e. in the same frame):
///
///     engine::Tweens::Sequence()
///         .AppendCallback([] { PlayFirstSound(); })
///         .AppendInterval(1.0f)
///         .Append(engine::Tweens::Move(ball, {0, 2, 0}, 1.0f))
///         .Join(engine::Tweens::Scale(ball, 1.5f, 1.0f))
///         .AppendCallback([] { PlaySecondSound(); });
///
/// Callbacks fire when the play head passes their time; tweens placed in a
/// sequence with endless loops play once there.
class Sequence : public Tween {
public:
    /// Places the tween at the end of the sequence.
    Sequence& Append(Tween& tween);
    /// Places the tween at the start of the last Append (or Insert).
    Sequence& Join(Tween& tween);
    /// Places the tween at `atTime` seconds from the sequence's start.
    Sequence& Insert(float atTime, Tween& tween);
    Sequence& AppendInterval(float seconds);
    /// Shifts everything placed so far later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);

    // The options again, returning the sequence so that building goes on.
    Sequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& SetUpdate(bool unscaledTime) { Tween::SetUpdate(unscaledTime); return *this; }
    Sequence& OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return *this; }
    Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
    Sequence& OnStepComplete(std::function<void()> fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
    Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }
    Sequence& OnKill(std::function<void()> fn) { Tween::OnKill(std::move(fn)); return *this; }
    Sequence& SetId(std::string id) { Tween::SetId(std::move(id)); return *this; }
    Sequence& SetTarget(const Object* target) { Tween::SetTarget(target); return *this; }

private:
    friend struct TweenManager;
    friend class Tween;
    Sequence();
    struct Item {
        float time = 0;
        Tween* tween = nullptr;         // null for a callback
        std::function<void()> callback;
    };
    void Place(float atTime, Tween& tween);
    void Begin() override;
    void Apply(int cycle, float eased) override;
    void Rewind() override;
    void KillChildren();

    std::vector<Item> items_;
    float lastPlaced_ = 0;  // start of the last Append/Insert, for Join
    double head_ = -1;      // play head of the last Apply; -1 before the first
    int appliedCycle_ = 0;
};

// --- The tween manager ---

namespace Tweens {

/// Advances every playing tween; called by the frame loop once per frame after
/// the routines. Tweens created during the update start with the next one.
void Update(float scaledDelta, float unscaledDelta);
/// Kills every tween without callbacks (engine reset).
void Reset();

// --- Generic tweens: the getter is read when the tween starts, the setter is
// called on every step. `target` is what the tween animates (its lifetime
// bounds the tween). Wrap these to make tweens of any property.
Tween& To(const Object* target, std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
Tween& To(const Object* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration);
Tween& To(const Object* target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
Tween& To(const Object* target, std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
/// A bare number from `from` to `to`, handed to onUpdate on every step.
Tween& Value(const Object* target, float from, float to, float duration, std::function<void(float)> onUpdate);

// --- Transform tweens (target = the object) ---
/// World position.
Tween& Move(GameObject* obj, Vec3 end, float duration);
Tween& MoveX(GameObject* obj, float endX, float duration);
Tween& MoveY(GameObject* obj, float endY, float duration);
Tween& LocalMove(GameObject* obj, Vec3 end, float duration);
/// Local scale.
Tween& Scale(GameObject* obj, Vec3 end, float duration);
Tween& Scale(GameObject* obj, float uniformEnd, float duration);
/// Local Euler z angle in degrees (unwrapped: 0 to 720 turns twice).
Tween& Rotate(GameObject* obj, float endZDegrees, float duration);

// --- Shakes and punches: offsets around the value read at start, returning
// to it exactly at the end. Deterministic (no random numbers). `vibrato` is
// the number of shakes/oscillations over the whole duration; `elasticity`
// (0..1) how far a punch swings back past the start.
Tween& ShakePosition(GameObject* obj, float duration, Vec3 strength, int vibrato = 10);
Tween& ShakePosition(GameObject* obj, float duration, float strength = 1, int vibrato = 10);
Tween& ShakeScale(GameObject* obj, float duration, float strength = 1, int vibrato = 10);
Tween& ShakeRotation(GameObject* obj, float duration, float strengthDegrees = 90, int vibrato = 10);
Tween& PunchPosition(GameObject* obj, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween& PunchScale(GameObject* obj, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween& PunchRotation(GameObject* obj, float punchDegrees, float duration, int vibrato = 10, float elasticity = 1);

// --- Sequences ---
engine::Sequence& Sequence(const Object* target = nullptr);

// --- Control ---
void Kill(Tween& tween, bool complete = false);
/// Kills every tween and sequence of the target (also tweens of it placed in
/// sequences); returns how many. With `complete` they jump to their end first.
int Kill(const Object* target, bool complete = false);
int KillId(const std::string& id, bool complete = false);
int KillAll(bool complete = false);
/// True while a live tween or sequence of the target has not completed
/// (delayed and paused ones count).
bool IsTweening(const Object* target);
bool IsTweeningId(const std::string& id);
int Pause(const Object* target);
int Play(const Object* target);
int Complete(const Object* target);
/// Tweens and sequences alive at top level (tweens inside sequences are not counted).
int ActiveCount();

}  // namespace Tweens

}  // namespace engine
