/*
 * Runs timed animations of values through getter and setter functions. One TweenManager owns them;
 * UpdateAll adds the frame time to the unpaused top-level tweens and calls Render, which turns
 * elapsed time into a cycle and a fraction, eases the fraction and hands it to Apply. A ValueTween
 * writes a blended value there, while a Sequence moves a playhead and renders its own children. A
 * kill only sets a flag and Sweep frees the object later, so references held during an update stay
 * valid. Callbacks may kill the tween that runs them, so killed_ is tested again before work goes
 * on.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

namespace {
// Frame times summed in floating point land a hair short of round durations;
// a step this close to the end counts as reaching it.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

// --- Eases ---

namespace {
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

// Maps progress to eased progress. Input is clamped to 0..1, but the result is not: the Back,
// Elastic and Shake curves leave that range on their way, so setters must cope with values beyond
// the two ends.
float EvaluateEase(Ease ease, float t) {
    t = Clamp(t, 0, 1);
    // Exact endpoints for every curve, so tweens land on their values.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // c1 sets how far the Back curves overshoot. c3 is c1 + 1 so that InBack ends on c3 - c1 = 1.
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    // These give the elastic sine a period of 0.3 in t for the In and Out curves, and 0.225 for
    // InOut.
    const float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The InOut curves play the In curve at double speed and half height, then its mirror image.
    // Here t = 0.25 gives 0.125, and both halves give 0.5 at the middle.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return std::pow(t, 5.0f);
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    // A cosine that fades out around the end value: at t = 0.2 it is 1 + 0.8 cubed = 1.512, and it
    // crosses 1 at t = 0.1, 0.3, 0.5, 0.7 and 0.9.
    case Ease::Shake: return 1 - std::pow(1 - t, 3.0f) * std::cos(5 * kPi * t);
    case Ease::Count: break;
    }
    return t;
}

const char* EaseName(Ease ease) {
    // Indexed by the enum's value, so the names must stand in the enum's order. The assert below
    // catches a missing name, but not two that are swapped.
    static const char* const names[] = {
        "Linear",     "InSine",     "OutSine",     "InOutSine",   "InQuad",    "OutQuad",     "InOutQuad",
        "InCubic",    "OutCubic",   "InOutCubic",  "InQuart",     "OutQuart",  "InOutQuart",  "InQuint",
        "OutQuint",   "InOutQuint", "InExpo",      "OutExpo",     "InOutExpo", "InCirc",      "OutCirc",
        "InOutCirc",  "InBack",     "OutBack",     "InOutBack",   "InElastic", "OutElastic",  "InOutElastic",
        "InBounce",   "OutBounce",  "InOutBounce", "Shake"};
    static_assert(sizeof(names) / sizeof(names[0]) == std::size_t(Ease::Count), "one name per ease");
    int i = int(ease);
    return i >= 0 && i < int(Ease::Count) ? names[i] : "?";
}

// --- Manager state ---

struct TweenManager {
    // Owning list in order of creation, which is also the update order. The objects live on the
    // heap, so a Tween& survives growth of the vector when a callback adds tweens.
    std::vector<std::unique_ptr<Tween>> tweens;
    std::unordered_map<std::uint64_t, Tween*> bySerial;
    // Raised before use, so the first serial is 1 and 0 is left to mean an empty TweenHandle.
    std::uint64_t nextSerial = 0;
    bool updating = false;

    static TweenManager& Get() {
        static TweenManager m;
        return m;
    }

    template <class T>
    T& Add(std::unique_ptr<T> t) {
        T& ref = *t;
        ref.serial_ = ++nextSerial;
        bySerial[ref.serial_] = &ref;
        tweens.push_back(std::move(t));
        return ref;
    }

    Sequence& NewSequence() { return Add(std::unique_ptr<Sequence>(new Sequence())); }

    // Kills without calling onKill_. It serves tweens whose target is gone and children that go
    // down with their sequence.
    static void MarkKilled(Tween& t) {
        if (t.killed_) return;
        t.killed_ = true;
        if (t.isSequence_) static_cast<Sequence&>(t).KillChildren();
    }

    // The full kill: optionally jumps to the end, then marks the tween and its children, then
    // calls onKill_. The flag is set before the callback, so a Kill from inside onKill_ returns at
    // once and the callback runs only once.
    static void Kill(Tween& t, bool complete) {
        if (t.killed_) return;
        if (complete && !t.completed_) {
            t.CompleteNow();
            if (t.killed_) return;  // its target died, or a callback killed it
        }
        MarkKilled(t);
        if (t.onKill_) t.onKill_();
    }

    // A tween inside a sequence must outlive the sequence's use of it, so it
    // is freed together with (or after) its sequence.
    void Sweep() {
        // Kept from frame to frame: an update makes no new list.
        static std::vector<char> drop;
        // All decisions are made before anything moves, because the test reads the parent, and the
        // compaction below may free a parent before its child is looked at.
        drop.assign(tweens.size(), 0);
        for (std::size_t i = 0; i < tweens.size(); ++i) {
            Tween& t = *tweens[i];
            drop[i] = t.killed_ && (!t.parent_ || t.parent_->killed_);
        }
        std::size_t w = 0;
        for (std::size_t i = 0; i < tweens.size(); ++i) {
            // The serial leaves the map together with the object, so a handle that is still held
            // finds nothing instead of a dangling pointer.
            if (drop[i]) bySerial.erase(tweens[i]->serial_);
            else tweens[w++] = std::move(tweens[i]);
        }
        tweens.resize(w);
    }

    // Advances the top-level tweens by one step; nested ones are skipped because their sequence
    // renders them. A tween that completes is killed in the same pass, so its onComplete_ runs
    // before its onKill_.
    void UpdateAll(float scaledDelta, float unscaledDelta) {
        auto& m = *this;
        m.updating = true;
        // Only the tweens that exist now run: ones created by callbacks start next update.
        const std::size_t n = m.tweens.size();
        // Goes by index, since a callback may append to the vector and invalidate iterators.
        for (std::size_t i = 0; i < n; ++i) {
            Tween& t = *m.tweens[i];
            if (t.killed_ || t.IsNested() || t.paused_) continue;
            if (!t.TargetAlive()) {
                TweenManager::MarkKilled(t);
                continue;
            }
            t.elapsed_ += t.unscaled_ ? unscaledDelta : scaledDelta;
            t.Render(t.elapsed_);
            // completed_ is read after the callbacks have run, so a Restart from inside
            // onComplete_, which clears it, keeps the tween going.
            if (!t.killed_ && t.completed_) TweenManager::Kill(t, false);
        }
        m.updating = false;
        m.Sweep();
    }

    void ResetAll() {
        auto& m = *this;
        // Drops everything without any callback. nextSerial is not reset, so a handle from before
        // the reset cannot match a tween made after it.
        for (auto& t : m.tweens) t->killed_ = true;
        // Inside an update the loop still holds references; it sweeps when done.
        if (!m.updating) {
            m.tweens.clear();
            m.bySerial.clear();
        }
    }

    static bool IsKilled(const Tween& t) { return t.killed_; }
    static bool Alive(const Tween& t) { return !t.killed_ && t.TargetAlive(); }

    // The root sequence of a tween (itself at top level).
    static const Tween& Root(const Tween& t) {
        const Tween* r = &t;
        while (r->parent_) r = r->parent_;
        return *r;
    }

    // Applies fn to every live tween (nested ones too) that pred selects.
    template <class Pred, class Fn>
    int ForEach(Pred pred, Fn fn) {
        // Collect first: fn may fire callbacks that create or kill tweens.
        std::vector<std::uint64_t> hits;
        for (auto& t : tweens)
            if (!t->killed_ && pred(*t)) hits.push_back(t->serial_);
        int n = 0;
        for (auto serial : hits) {
            // Looked up again by serial, since an earlier fn may have killed this one, for example
            // as a child of a killed sequence. Such a tween is neither visited nor counted in the
            // result.
            auto it = bySerial.find(serial);
            if (it == bySerial.end() || it->second->killed_) continue;
            fn(*it->second);
            ++n;
        }
        return n;
    }
};

// --- TweenHandle ---

Tween* TweenHandle::get() const {
    // Gives null for an empty handle, a swept or killed tween, and also for a completed one. A
    // nested tween that has finished is thus out of a handle's reach while its sequence still
    // runs.
    if (!id_) return nullptr;
    auto& m = TweenManager::Get();
    auto it = m.bySerial.find(id_);
    if (it == m.bySerial.end() || !it->second->IsActive()) return nullptr;
    return it->second;
}

void TweenHandle::Kill(bool complete) const {
    if (Tween* t = get()) t->Kill(complete);
}

// --- Tween ---

Tween::Tween() = default;
Tween::~Tween() = default;

Tween& Tween::SetEase(Ease ease) { ease_ = ease; return *this; }
// The delay comes once, before the first cycle, and is not repeated between loops; a negative
// value counts as none.
Tween& Tween::SetDelay(float seconds) { delay_ = std::max(0.0f, seconds); return *this; }
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count means endless and is stored as -1; 0 becomes 1, so a tween plays at least
    // one cycle.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = type;
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) { unscaled_ = unscaledTime; return *this; }
Tween& Tween::SetRelative(bool relative) { SetRelativeFlag(relative); return *this; }
Tween& Tween::From(bool relative) { ApplyFrom(relative); return *this; }
Tween& Tween::OnStart(std::function<void()> fn) { onStart_ = std::move(fn); return *this; }
Tween& Tween::OnUpdate(std::function<void()> fn) { onUpdate_ = std::move(fn); return *this; }
Tween& Tween::OnStepComplete(std::function<void()> fn) { onStepComplete_ = std::move(fn); return *this; }
Tween& Tween::OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
Tween& Tween::OnKill(std::function<void()> fn) { onKill_ = std::move(fn); return *this; }
Tween& Tween::SetId(std::string id) { stringId_ = std::move(id); return *this; }
// The target serves as the key for the calls that select by object, and its token as the sign of
// life. The token is only watched here, so a tween does not keep its target alive.
Tween& Tween::SetTarget(const Object* target) {
    target_ = target;
    if (target) token_ = target->Token();
    else token_.reset();
    return *this;
}

void Tween::Kill(bool complete) { TweenManager::Kill(*this, complete); }
// A paused tween gets no time added to elapsed_, so Play goes on from the same point.
void Tween::Pause() { paused_ = true; }
void Tween::Play() { paused_ = false; }

void Tween::Complete() {
    if (killed_ || parent_) return;  // a sequence decides when its tweens end
    TweenManager::Kill(*this, true);
}

// Plays again from the first cycle. started_ stays set, so Begin and onStart_ do not run a second
// time and the start value first read is used again. Skipping the delay means setting the clock to
// delay_, because elapsed_ counts the delay too.
void Tween::Restart(bool includeDelay) {
    if (killed_) return;
    if (started_) RewindAll();
    elapsed_ = includeDelay ? 0 : delay_;
    paused_ = false;
}

bool Tween::IsActive() const { return !killed_ && !completed_; }

// Without loops this is one cycle and no delay. With them it is the total, such as 0.5 + 2 * 3 =
// 6.5 for a delay of 0.5 and three cycles of 2 seconds, or -1 for an endless tween.
float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return duration_;
    if (loops_ < 0) return -1;
    return delay_ + duration_ * float(loops_);
}

// Asks the token instead of the raw pointer, which may dangle by now. A tween without a target
// counts as alive, so only a kill or its end stops it.
bool Tween::TargetAlive() const {
    if (!target_) return true;
    auto t = token_.lock();
    return t && t->alive;
}

void Tween::RewindAll() {
    Rewind();
    cycle_ = 0;
    cycleProgress_ = 0;
    completed_ = false;
}

// On odd yoyo cycles the fraction is turned round before easing, so the way back retraces the same
// curve: a fraction of 0.25 is eased as 0.75.
void Tween::ApplyCycle(int cycle, float frac) {
    bool backward = loopType_ == LoopType::Yoyo && (cycle % 2) == 1;
    cycleProgress_ = frac;
    Apply(cycle, EvaluateEase(ease_, backward ? 1 - frac : frac));
    if (killed_) return;
    if (onUpdate_) onUpdate_();
}

// Puts the tween at an absolute time, delay included, and fires the callbacks due on the way.
// UpdateAll calls it with a growing time; a yoyo sequence may also call it with a smaller one to
// move a child backwards.
void Tween::Render(double elapsed) {
    if (killed_) return;
    if (!TargetAlive()) {
        TweenManager::MarkKilled(*this);
        return;
    }
    if (!started_) {
        if (elapsed + kTimeEpsilon < delay_) return;
        // Set before Begin and onStart_, so neither runs again on a later Render. Starting this
        // late means a ValueTween reads its start value when the delay is over, not when it was
        // created.
        started_ = true;
        Begin();
        if (killed_) return;
        if (onStart_) onStart_();
        if (killed_) return;
    }
    double local = std::max(0.0, elapsed - delay_);
    int cycle = 0;
    float frac = 1;
    bool done = false;
    if (duration_ <= 0) {
        // Nothing to animate over: one step lands on the end.
        cycle = loops_ > 0 ? loops_ - 1 : cycle_;
        done = true;
    } else {
        // With a duration of 2 and an elapsed time of 5 the cycle is 2 and the fraction (5 - 4) /
        // 2 = 0.5. At 1.999995 the epsilon already gives cycle 1 and a slightly negative fraction,
        // which the clamp turns into 0.
        cycle = int(std::floor((local + kTimeEpsilon) / duration_));
        frac = float(std::clamp((local - cycle * double(duration_)) / duration_, 0.0, 1.0));
        if (loops_ > 0 && cycle >= loops_) {
            // Time past the last cycle is held at that cycle's end. Three loops never show a cycle
            // 3: they stay on cycle 2 with a fraction of 1.
            cycle = loops_ - 1;
            frac = 1;
            done = true;
        }
    }
    if (cycle > cycle_) {
        // A long step may jump over several cycles. Each is brought to its end first, so going
        // from cycle 0 to cycle 3 reports three step completions and a sequence does not miss the
        // callbacks in between.
        while (cycle_ < cycle) {
            ApplyCycle(cycle_, 1);
            if (killed_) return;
            ++cycle_;
            if (onStepComplete_) onStepComplete_();
            if (killed_) return;
        }
    } else {
        // Moving back, or staying in the same cycle, only takes over the number and reports no
        // completed step.
        cycle_ = cycle;
    }
    ApplyCycle(cycle, frac);
    if (killed_) return;
    if (!done) {
        // A child moved back from its end has to be able to complete again on the next pass.
        completed_ = false;
    } else if (!completed_) {
        completed_ = true;
        // The loop above covers only the cycles before the last one, so the last step is reported
        // here, ahead of onComplete_.
        if (onStepComplete_) onStepComplete_();
        if (killed_) return;
        if (onComplete_) onComplete_();
    }
}

// Jumps to the end by an ordinary Render, so the due callbacks fire as they would in a normal run.
// A tween still in its delay is started first and so reads its start value.
void Tween::CompleteNow() {
    if (loops_ < 0) loops_ = cycle_ + 1;  // endless: finish the current cycle
    elapsed_ = Duration(true);
    Render(elapsed_);
}

// --- Value tweens ---

namespace {
inline float Add(float a, float b) { return a + b; }
inline Vec2 Add(Vec2 a, Vec2 b) { return a + b; }
inline Vec3 Add(Vec3 a, Vec3 b) { return a + b; }
// Colors are handled channel by channel, alpha included, and without clamping here, since a
// difference may be negative: 0.2 - 1 has to stay -0.8.
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline float Sub(float a, float b) { return a - b; }
inline Vec2 Sub(Vec2 a, Vec2 b) { return a - b; }
inline Vec3 Sub(Vec3 a, Vec3 b) { return a - b; }
inline Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline float Mul(float a, float s) { return a * s; }
inline Vec2 Mul(Vec2 a, float s) { return a * s; }
inline Vec3 Mul(Vec3 a, float s) { return a * s; }
inline Color Mul(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

// Blends one value of type T from start_ to end_. endArg_ keeps the caller's argument, whose
// meaning (an end, an offset or a start) is settled only in Begin or ApplyFrom.
template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : getter_(std::move(getter)), setter_(std::move(setter)), endArg_(end) {
        duration_ = duration;
    }

private:
    void Begin() override {
        // ApplyFrom has already fixed both ends; reading the getter now would return the start
        // value it wrote.
        if (fromApplied_) return;
        start_ = getter_ ? getter_() : T{};
        end_ = relative_ ? Add(start_, endArg_) : endArg_;
    }
    // Swaps the roles: the argument becomes the start and the present value the end. With a
    // present value of 10 and an argument of 3 it runs from 3 to 10, or from 13 to 10 when
    // relative. It has no effect once the tween has started or when there is no getter.
    void ApplyFrom(bool relative) override {
        if (started_ || !getter_) return;
        T current = getter_();
        start_ = relative ? Add(current, endArg_) : endArg_;
        end_ = current;
        fromApplied_ = true;
        // Written at once, so the object does not show its end value during a delay.
        if (setter_ && TargetAlive()) setter_(start_);
    }
    void SetRelativeFlag(bool relative) override { relative_ = relative; }
    void Apply(int cycle, float eased) override {
        T change = Sub(end_, start_);
        T base = start_;
        // Each incremental cycle starts where the last one ended: from 0 to 10, cycle 2 at an
        // eased 0.5 gives 0 + 20 + 5 = 25.
        if (loopType_ == LoopType::Incremental && cycle > 0) base = Add(base, Mul(change, float(cycle)));
        // Land exactly on the stored values at the ends (no rounding drift).
        T value = eased == 0 ? base : (eased == 1 ? Add(base, change) : Add(base, Mul(change, eased)));
        // start + (end - start) can differ from end in the last bits, so the first cycle writes
        // the stored end itself.
        if (eased == 1 && cycle == 0) value = end_;
        if (setter_) setter_(value);
    }
    void Rewind() override {
        // start_ means something only after Begin or ApplyFrom; the callers make sure of that by
        // testing started_ first.
        if (setter_ && TargetAlive()) setter_(start_);
    }

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T endArg_;
    T start_{}, end_{};
    bool relative_ = false;
    bool fromApplied_ = false;
};
}  // namespace

// --- Sequence ---

Sequence::Sequence() {
    isSequence_ = true;
    // Eased progress becomes the playhead position, so a linear ease lets the children run at
    // their own speed. Another ease would speed up and slow down the whole sequence.
    ease_ = Ease::Linear;
}

// Takes a tween into the sequence at the given time. The asserts stop a debug build; where they
// are compiled out, the test below ignores a tween that is already placed or killed.
void Sequence::Place(float atTime, Tween& tween) {
    assert(!started_ && "build a sequence fully before it starts (in the frame that created it)");
    assert(&tween != this && !tween.parent_ && !tween.started_ && !tween.killed_ &&
           "place a freshly created tween, and in one sequence only");
    if (&tween == this || tween.parent_ || tween.killed_) return;
    tween.parent_ = this;
    // Endless loops would never let the sequence end.
    if (tween.loops_ < 0) tween.loops_ = 1;
    atTime = std::max(0.0f, atTime);
    items_.push_back({atTime, &tween, nullptr});
    lastPlaced_ = atTime;
    // The child's delay and loops count here, so they must be set before it is placed. A 1-second
    // tween with a 0.5 delay placed at 2 makes the sequence 3.5 long.
    duration_ = std::max(duration_, atTime + tween.Duration(true));
}

Sequence& Sequence::Append(Tween& tween) { Place(duration_, tween); return *this; }
// Starts together with the tween placed last. Callbacks and appended intervals leave lastPlaced_
// alone, so they do not change what Join lines up with.
Sequence& Sequence::Join(Tween& tween) { Place(lastPlaced_, tween); return *this; }
Sequence& Sequence::Insert(float atTime, Tween& tween) { Place(atTime, tween); return *this; }

Sequence& Sequence::AppendInterval(float seconds) {
    assert(!started_ && "build a sequence fully before it starts");
    // A gap is not stored as an item; it only moves the end, where the next Append goes.
    duration_ += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    assert(!started_ && "build a sequence fully before it starts");
    seconds = std::max(0.0f, seconds);
    // Everything shifts by the same amount, lastPlaced_ too, so a later Join still meets its
    // partner.
    for (auto& it : items_) it.time += seconds;
    lastPlaced_ += seconds;
    duration_ += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) { return InsertCallback(duration_, std::move(fn)); }

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    assert(!started_ && "build a sequence fully before it starts");
    atTime = std::max(0.0f, atTime);
    // An item without a tween is a callback; Apply tells the two kinds apart by that null pointer.
    items_.push_back({atTime, nullptr, std::move(fn)});
    duration_ = std::max(duration_, atTime);
    return *this;
}

void Sequence::Begin() {
    // Apply visits the items in time order. The sort has to be stable so that items at the same
    // time keep the order in which they were added.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.time < b.time; });
}

void Sequence::KillChildren() {
    // Children are only marked, so their own onKill_ callbacks do not run when the sequence is
    // killed.
    for (auto& it : items_)
        if (it.tween) TweenManager::MarkKilled(*it.tween);
}

void Sequence::Rewind() {
    // Latest first, so that of two tweens of one property the earliest wins.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->tween && !it->tween->killed_ && it->tween->started_) {
            // The child's clock is reset as well as its value, and a nested sequence rewinds its
            // own children in the same way.
            it->tween->RewindAll();
            it->tween->elapsed_ = 0;
        }
    // Below zero, so that a callback placed at time 0 counts as crossed when the playhead sets off
    // again.
    head_ = -1;
    appliedCycle_ = 0;
}

// Moves the playhead to the eased position, then renders the children and fires the callbacks
// between the old position and the new one. On a yoyo's way back the position falls, and the items
// are visited in reverse.
void Sequence::Apply(int cycle, float eased) {
    // A new forward cycle of a restarting sequence plays from the top again.
    if (cycle > appliedCycle_ && loopType_ != LoopType::Yoyo) Rewind();
    // Has to come after the rewind, which sets appliedCycle_ to 0.
    appliedCycle_ = cycle;

    const double p = double(eased) * duration_;
    const double from = head_;
    const bool forward = p >= from;
    auto visit = [&](Item& it) {
        if (!it.tween) {
            // The old position is excluded and the new one included, so a callback the playhead
            // stops on fires once. In a yoyo of length 2, a callback at 2 fires on arrival and not
            // again as the playhead turns back.
            bool crossed = forward ? (from < it.time && it.time <= p) : (p <= it.time && it.time < from);
            if (crossed && it.callback) it.callback();
            return;
        }
        Tween& t = *it.tween;
        if (t.killed_) return;
        // Time on the child's own clock, which includes its delay: a playhead at 3.5 puts a child
        // placed at 2 at 1.5.
        double local = p - it.time;
        if (local < 0) {
            // Going back past its start (yoyo): park it on its start value.
            if (!forward && t.started_ && t.elapsed_ > 0) {
                t.elapsed_ = 0;
                t.Render(0);
            }
            return;
        }
        double total = t.Duration(true);
        // A finished child is left alone, so it does not overwrite what a later tween of the same
        // property writes.
        if (local >= total && t.completed_) return;
        t.elapsed_ = std::min(local, total);
        t.Render(t.elapsed_);
    };
    if (forward) {
        for (std::size_t i = 0; i < items_.size() && !killed_; ++i) visit(items_[i]);
    } else {
        // Last item first, so that on the way back the earliest tween of a property writes last
        // and wins. The killed_ test ends the pass as soon as a callback kills the sequence.
        for (std::size_t i = items_.size(); i-- > 0 && !killed_;) visit(items_[i]);
    }
    // Updated after the visits, as the next call measures its crossings from here.
    head_ = p;
}

// --- Tweens ---

namespace Tweens {

void Update(float scaledDelta, float unscaledDelta) { TweenManager::Get().UpdateAll(scaledDelta, unscaledDelta); }

void Reset() { TweenManager::Get().ResetAll(); }

// The manager owns the tween from here on; the returned reference is for chaining settings and is
// good only until the tween is swept. Code that holds on longer needs a TweenHandle, which looks
// the serial up each time.
Tween& To(const Object* target, std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return TweenManager::Get()
        .Add(std::make_unique<ValueTween<float>>(std::move(getter), std::move(setter), end, duration))
        .SetTarget(target);
}
Tween& To(const Object* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration) {
    return TweenManager::Get()
        .Add(std::make_unique<ValueTween<Vec2>>(std::move(getter), std::move(setter), end, duration))
        .SetTarget(target);
}
Tween& To(const Object* target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration) {
    return TweenManager::Get()
        .Add(std::make_unique<ValueTween<Vec3>>(std::move(getter), std::move(setter), end, duration))
        .SetTarget(target);
}
Tween& To(const Object* target, std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
    return TweenManager::Get()
        .Add(std::make_unique<ValueTween<Color>>(std::move(getter), std::move(setter), end, duration))
        .SetTarget(target);
}

// onUpdate takes the place of the setter, so it receives each value; it is not the OnUpdate
// callback. The target only ties the tween to an object's life and may be null.
Tween& Value(const Object* target, float from, float to, float duration, std::function<void(float)> onUpdate) {
    return To(target, [from] { return from; }, std::move(onUpdate), to, duration);
}

// --- Transform tweens ---
// The lambdas keep a raw object pointer: every step checks the target's life
// token first, so they never run after the object is gone.

Tween& Move(GameObject* obj, Vec3 end, float duration) {
    // Both ends are world positions, and each step converts through the parent as it stands then,
    // so the path holds even while the parent moves.
    return To(obj, [obj] { return obj->transform.position(); },
              [obj](Vec3 v) { obj->transform.SetPosition(v); }, end, duration);
}

Tween& MoveX(GameObject* obj, float endX, float duration) {
    return To(obj, [obj] { return obj->transform.position().x; },
              [obj](float x) {
                  // The position is read afresh on each step and only x is replaced, so MoveX and
                  // MoveY can run on one object at the same time.
                  Vec3 p = obj->transform.position();
                  p.x = x;
                  obj->transform.SetPosition(p);
              },
              endX, duration);
}

Tween& MoveY(GameObject* obj, float endY, float duration) {
    return To(obj, [obj] { return obj->transform.position().y; },
              [obj](float y) {
                  Vec3 p = obj->transform.position();
                  p.y = y;
                  obj->transform.SetPosition(p);
              },
              endY, duration);
}

Tween& LocalMove(GameObject* obj, Vec3 end, float duration) {
    return To(obj, [obj] { return obj->transform.localPosition; },
              [obj](Vec3 v) { obj->transform.localPosition = v; }, end, duration);
}

Tween& Scale(GameObject* obj, Vec3 end, float duration) {
    return To(obj, [obj] { return obj->transform.localScale; },
              [obj](Vec3 v) { obj->transform.localScale = v; }, end, duration);
}

Tween& Scale(GameObject* obj, float uniformEnd, float duration) {
    return Scale(obj, Vec3{uniformEnd, uniformEnd, uniformEnd}, duration);
}

// Blends the plain number and does not look for the shorter way round: from 350 to 10 it turns
// back by 340 degrees.
Tween& Rotate(GameObject* obj, float endZDegrees, float duration) {
    return To(obj, [obj] { return obj->transform.localEulerAngles.z; },
              [obj](float z) { obj->transform.localEulerAngles.z = z; }, endZDegrees, duration);
}

// --- Shakes and punches ---

namespace {
// A linear 0..1 tween that sets field = (value at start) + offset(t).
Tween& OffsetTween(GameObject* obj, Vec3 Transform::*field, float duration, std::function<Vec3(float)> offset) {
    // Shared, because the getter and the setter are separate function objects that each hold a
    // copy of the pointer: one stores the base, the other reads it.
    auto base = std::make_shared<Vec3>();
    // The getter runs once, when the tween starts: that is where the base is read.
    return To(obj,
              [obj, field, base] {
                  *base = obj->transform.*field;
                  return 0.0f;
              },
              [obj, field, base, offset = std::move(offset)](float t) {
                  // The whole vector is written from the base on each step, so other changes to
                  // this field are lost while the tween runs. The last step writes the base itself
                  // and leaves no offset behind.
                  obj->transform.*field = t >= 1 ? *base : *base + offset(t);
              },
              1.0f, duration)
        .SetEase(Ease::Linear);
}

Vec3 Hadamard(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Zig-zag through points whose direction turns a bit more than half a turn
// each time and whose size falls to zero at the end.
std::function<Vec3(float)> ShakeCurve(Vec3 strength, int vibrato, bool alongAllAxes) {
    // At least two, so that one point off the rest position lies between the two zero ends.
    int points = std::max(2, vibrato);
    return [strength, points, alongAllAxes](float t) {
        auto at = [&](int k) -> Vec3 {
            if (k <= 0 || k >= points) return {};
            float angle = float(k) * 3.8f;  // ~218 degrees per point
            // With 10 points, point 3 swings at 0.7 of the full strength.
            float fade = 1 - float(k) / float(points);
            Vec3 dir = alongAllAxes ? Vec3{std::cos(angle), std::sin(angle), std::sin(angle * 1.7f)}
                                    : Vec3{std::cos(angle), std::sin(angle), 0};
            return Hadamard(strength, dir) * fade;
        };
        float s = t * float(points);
        // For 10 points and t = 0.35, s is 3.5, so the result lies halfway between points 3 and 4.
        // The min keeps t = 1 in the last segment.
        int k = std::min(points - 1, int(s));
        return Lerp(at(k), at(k + 1), s - float(k));
    };
}

std::function<Vec3(float)> PunchCurve(Vec3 punch, int vibrato, float elasticity) {
    float halfWaves = float(std::max(1, vibrato));
    elasticity = Clamp(elasticity, 0, 1);
    return [punch, halfWaves, elasticity](float t) {
        float s = std::sin(kPi * halfWaves * t) * (1 - t);
        // Scales only the swings against the punch direction: 0 removes them, 1 keeps them whole,
        // and 0.5 turns -0.25 into -0.125.
        if (s < 0) s *= elasticity;
        return punch * s;
    };
}
}  // namespace

Tween& ShakePosition(GameObject* obj, float duration, Vec3 strength, int vibrato) {
    // Passing false keeps z out of the curve, so the depth stays put whatever strength.z is.
    return OffsetTween(obj, &Transform::localPosition, duration, ShakeCurve(strength, vibrato, false));
}
Tween& ShakePosition(GameObject* obj, float duration, float strength, int vibrato) {
    return ShakePosition(obj, duration, Vec3{strength, strength, 0}, vibrato);
}
Tween& ShakeScale(GameObject* obj, float duration, float strength, int vibrato) {
    return OffsetTween(obj, &Transform::localScale, duration,
                       ShakeCurve(Vec3{strength, strength, strength}, vibrato, true));
}
Tween& ShakeRotation(GameObject* obj, float duration, float strengthDegrees, int vibrato) {
    auto curve = ShakeCurve(Vec3{strengthDegrees, strengthDegrees, 0}, vibrato, false);
    // Only the curve's x is used, as an angle about z. A shake of the x or y angle would squash
    // the object instead of turning it.
    return OffsetTween(obj, &Transform::localEulerAngles, duration,
                       [curve](float t) { return Vec3{0, 0, curve(t).x}; });
}
Tween& PunchPosition(GameObject* obj, Vec3 punch, float duration, int vibrato, float elasticity) {
    return OffsetTween(obj, &Transform::localPosition, duration, PunchCurve(punch, vibrato, elasticity));
}
Tween& PunchScale(GameObject* obj, Vec3 punch, float duration, int vibrato, float elasticity) {
    return OffsetTween(obj, &Transform::localScale, duration, PunchCurve(punch, vibrato, elasticity));
}
Tween& PunchRotation(GameObject* obj, float punchDegrees, float duration, int vibrato, float elasticity) {
    return OffsetTween(obj, &Transform::localEulerAngles, duration,
                       PunchCurve(Vec3{0, 0, punchDegrees}, vibrato, elasticity));
}

// --- Sequences ---

engine::Sequence& Sequence(const Object* target) {
    auto& s = TweenManager::Get().NewSequence();
    // When this target dies the whole sequence ends with its children. Without a target, a child
    // whose own target dies drops out alone and the rest plays on.
    s.SetTarget(target);
    return s;
}

// --- Control ---

void Kill(Tween& tween, bool complete) { tween.Kill(complete); }

// Reaches nested tweens too and returns how many it killed itself; children that went down with
// their sequence in the same call are not counted. A null target selects the tweens that have
// none.
int Kill(const Object* target, bool complete) {
    auto& m = TweenManager::Get();
    return m.ForEach([target](const Tween& t) { return t.Target() == target; },
                     [complete](Tween& t) {
                         // Completing a tween inside a sequence is the sequence's business.
                         TweenManager::Kill(t, complete && !t.IsNested());
                     });
}

int KillId(const std::string& id, bool complete) {
    auto& m = TweenManager::Get();
    return m.ForEach([&id](const Tween& t) { return t.Id() == id; },
                     [complete](Tween& t) { TweenManager::Kill(t, complete && !t.IsNested()); });
}

int KillAll(bool complete) {
    auto& m = TweenManager::Get();
    // Children are left out because killing their sequence marks them as well.
    return m.ForEach([](const Tween& t) { return !t.IsNested(); },
                     [complete](Tween& t) { TweenManager::Kill(t, complete); });
}

namespace {
template <class Pred>
bool AnyTweening(Pred pred) {
    for (auto& t : TweenManager::Get().tweens) {
        // Paused tweens and those still in their delay pass this test and count as tweening.
        if (!TweenManager::Alive(*t) || t->IsComplete() || !pred(*t)) continue;
        // A tween inside a sequence counts while its sequence runs.
        const Tween& root = TweenManager::Root(*t);
        if (root.IsActive()) return true;
    }
    return false;
}
}  // namespace

bool IsTweening(const Object* target) {
    if (!target) return false;
    return AnyTweening([target](const Tween& t) { return t.Target() == target; });
}

bool IsTweeningId(const std::string& id) {
    return AnyTweening([&id](const Tween& t) { return t.Id() == id; });
}

int Pause(const Object* target) {
    return TweenManager::Get().ForEach([target](const Tween& t) { return t.Target() == target; },
                                       [](Tween& t) { t.Pause(); });
}

int Play(const Object* target) {
    return TweenManager::Get().ForEach([target](const Tween& t) { return t.Target() == target; },
                                       [](Tween& t) { t.Play(); });
}

int Complete(const Object* target) {
    // Nested tweens are filtered out here because Tween::Complete ignores them, and ForEach would
    // count them all the same.
    return TweenManager::Get().ForEach([target](const Tween& t) { return t.Target() == target && !t.IsNested(); },
                                       [](Tween& t) { t.Complete(); });
}

// A sequence counts as one however many children it has, and paused tweens are included.
int ActiveCount() {
    int n = 0;
    for (auto& t : TweenManager::Get().tweens)
        if (!TweenManager::Get().IsKilled(*t) && !t->IsNested()) ++n;
    return n;
}

}  // namespace Tweens

}  // namespace engine
