// Routines (coroutines resumed by the frame loop), timed calls and delayed
// destruction.
#include <algorithm>
#include <cassert>
#include <map>

#include "engine/Component.h"
#include "engine/Diagnostics.h"
#include "engine/GameObject.h"
#include "engine/Internal.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

namespace {

struct RoutineRec {
    std::uint64_t id = 0;
    Ref<Component> owner;
    Routine::Handle handle;
    bool running = false;
    // Set when a stop arrives while the body is executing, because its frame cannot be destroyed
    // then; Resume ends the routine once the body suspends.
    bool stopRequested = false;
    bool done = false;
    std::vector<std::uint64_t> waiters;  // parents waiting for this routine
};

struct InvokeRec {
    std::uint64_t id = 0;
    Ref<Component> owner;
    std::string name;
    std::function<void()> fn;
    double nextTime = 0;
    float rate = -1;  // < 0: once
    bool cancelled = false;
};

struct DelayedDestroy {
    Ref<GameObject> object;
    double time;
};

std::map<std::uint64_t, std::unique_ptr<RoutineRec>> gRoutines;
std::uint64_t gNextRoutineId = 0;
std::vector<InvokeRec> gInvokes;
std::uint64_t gNextInvokeId = 0;
std::vector<DelayedDestroy> gDelayed;
thread_local std::uint64_t gCurrentRoutine = 0;

void Finish(RoutineRec& rec);

// Runs a routine to its next suspension. An inactive owner ends the routine instead of pausing it.
// Finish may erase the record, so callers must not use a reference to it afterwards.
void Resume(std::uint64_t id) {
    auto it = gRoutines.find(id);
    if (it == gRoutines.end()) return;
    RoutineRec& rec = *it->second;
    if (rec.done || rec.running) return;
    if (rec.stopRequested || !rec.owner || !rec.owner->gameObject()->activeInHierarchy()) {
        Finish(rec);
        return;
    }
    rec.running = true;
    // Resumes nest: when routine 1 awaits a new child 2, the current id goes 1, 2, then 1 again,
    // so the child's waiter is recorded as 1.
    std::uint64_t saved = gCurrentRoutine;
    gCurrentRoutine = id;
    rec.handle.resume();
    gCurrentRoutine = saved;
    rec.running = false;
    // The promise stores what the body threw. A failed routine is logged and ended like a finished
    // one, so its waiting parent carries on.
    if (rec.handle.promise().exception) {
        try {
            std::rethrow_exception(rec.handle.promise().exception);
        } catch (const std::exception& e) {
            Log::Error(std::string("routine failed: ") + e.what());
        } catch (...) {
            Log::Error("routine failed");
        }
        rec.stopRequested = true;
    }
    if (rec.handle.done() || rec.stopRequested) Finish(rec);
}

// Also used for stops, so a waiting parent resumes at once whether the child completed, failed or
// was stopped. The done flag is set before destroy() because destructors of the body's locals may
// call back into the scheduler.
void Finish(RoutineRec& rec) {
    if (rec.done) return;
    rec.done = true;
    if (rec.handle) {
        rec.handle.destroy();
        rec.handle = {};
    }
    auto waiters = std::move(rec.waiters);
    std::uint64_t id = rec.id;
    gRoutines.erase(id);  // rec is gone from here on
    for (std::uint64_t w : waiters) Resume(w);
}

// Fixed-step waits and waits for a child are refused here: ResumeFixedStepRoutines and Finish
// resume those. Seconds(0) awaited in frame 10 is due in frame 11.
bool Due(const WaitState& w) {
    using K = WaitState::Kind;
    if (w.kind == K::FixedStep || w.kind == K::Routine) return false;
    if (Time::frameCount <= w.frame) return false;  // never in the frame that started the wait
    switch (w.kind) {
        case K::None:
        case K::Frame: return true;
        // The margin absorbs rounding: ten steps of 0.1 add up to just under 1.0 and still count
        // as one second.
        case K::Seconds: return Time::time + 1e-9 >= w.until;
        case K::Realtime: return Time::unscaledTime + 1e-9 >= w.until;
        case K::Predicate: return !w.ready || w.ready();
        default: return false;
    }
}

// Ids are copied because resuming a routine may add or erase map entries; callers look each one up
// again.
std::vector<std::uint64_t> Snapshot() {
    std::vector<std::uint64_t> ids;
    ids.reserve(gRoutines.size());
    for (auto& [id, rec] : gRoutines) ids.push_back(id);
    return ids;
}

// The same into a list the caller keeps between frames (the per-frame passes,
// which never run inside themselves), so that a frame makes no new list.
const std::vector<std::uint64_t>& Snapshot(std::vector<std::uint64_t>& ids) {
    ids.clear();
    for (auto& [id, rec] : gRoutines) ids.push_back(id);
    return ids;
}

}  // namespace

// --- Awaitables ---

using P = Routine::promise_type;

static void Base(WaitState& w, WaitState::Kind k) {
    w = {};
    w.kind = k;
    w.frame = Time::frameCount;
}

P::Suspend P::await_transform(NextFrame) {
    Base(wait, WaitState::Kind::Frame);
    return {};
}
P::Suspend P::await_transform(Seconds s) {
    Base(wait, WaitState::Kind::Seconds);
    wait.until = Time::time + s.seconds;
    return {};
}
P::Suspend P::await_transform(SecondsRealtime s) {
    Base(wait, WaitState::Kind::Realtime);
    wait.until = Time::unscaledTime + s.seconds;
    return {};
}
P::Suspend P::await_transform(NextFixedStep) {
    Base(wait, WaitState::Kind::FixedStep);
    return {};
}
P::Suspend P::await_transform(WaitUntil w) {
    Base(wait, WaitState::Kind::Predicate);
    wait.ready = std::move(w.predicate);
    return {};
}
P::Suspend P::await_transform(WaitWhile w) {
    Base(wait, WaitState::Kind::Predicate);
    auto pred = std::move(w.predicate);
    wait.ready = [pred] { return !pred(); };
    return {};
}
// StartRoutine runs the child to its first suspension. If it ended by then, or was refused (id 0,
// which no routine has), the returned Suspend is ready and the parent goes on without suspending.
P::Suspend P::await_transform(Routine&& child) {
    Base(wait, WaitState::Kind::Routine);
    if (!owner) return {true};
    RoutineHandle h = owner->StartRoutine(std::move(child));
    auto it = gRoutines.find(h.id);
    if (it == gRoutines.end()) return {true};  // child already finished
    wait.routineId = h.id;
    it->second->waiters.push_back(gCurrentRoutine);
    return {};
}

// --- Component routine API ---

RoutineHandle Component::StartRoutine(Routine routine) {
    // The coroutine frame belongs to this function from here, so the refusal below has to destroy
    // it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (destroyed_ || !gameObject_ || !gameObject_->activeInHierarchy()) {
        // A routine cannot start on an inactive object.
        h.destroy();
        return {};
    }
    // Needed before the first Resume, as the body may await a child, which is started on this
    // owner.
    h.promise().owner = this;
    auto rec = std::make_unique<RoutineRec>();
    rec->id = ++gNextRoutineId;
    rec->owner = this;
    rec->handle = h;
    std::uint64_t id = rec->id;
    gRoutines[id] = std::move(rec);
    // The body runs now, up to its first wait, and may be over before the handle is returned.
    Resume(id);
    return {id};
}

void Component::StopRoutine(RoutineHandle handle) {
    auto it = gRoutines.find(handle.id);
    if (it == gRoutines.end()) return;
    RoutineRec& rec = *it->second;
    if (rec.owner.get() != this) return;
    if (rec.running) rec.stopRequested = true;
    else Finish(rec);
}

void Component::StopAllRoutines() { core::StopRoutinesOf(this); }

void Component::Invoke(const std::string& name, std::function<void()> fn, float delaySeconds) {
    if (!fn) return;
    gInvokes.push_back({++gNextInvokeId, Ref<Component>(this), name, std::move(fn), Time::time + delaySeconds, -1, false});
}

void Component::InvokeRepeating(const std::string& name, std::function<void()> fn, float delaySeconds, float repeatSeconds) {
    if (!fn) return;
    // A negative repeat time becomes 0, since a rate below 0 would mean a single call.
    gInvokes.push_back({++gNextInvokeId, Ref<Component>(this), name, std::move(fn), Time::time + delaySeconds,
                        std::max(0.0f, repeatSeconds), false});
}

void Component::CancelInvoke() { core::CancelInvokesOf(this); }

// Only marks entries, so a call may cancel others while RunInvokes walks the list; that pass
// erases them at its end.
void Component::CancelInvoke(const std::string& name) {
    for (auto& i : gInvokes)
        if (i.owner.get() == this && i.name == name) i.cancelled = true;
}

bool Component::IsInvoking(const std::string& name) const {
    for (auto& i : gInvokes)
        if (!i.cancelled && i.owner.get() == this && i.name == name) return true;
    return false;
}

namespace core {

void StopRoutinesOf(Component* c) {
    // Only the routines to stop are listed (most calls find none, and make no
    // list), then each is looked up again: stopping one may end others.
    std::vector<std::uint64_t> ids;
    // Routines whose owner is gone are taken along. A parent has a lower id than the child it
    // awaits, so it is stopped first and the child's end does not resume it.
    for (auto& [id, rec] : gRoutines)
        if (rec->owner.get() == c || !rec->owner) ids.push_back(id);
    for (std::uint64_t id : ids) {
        auto it = gRoutines.find(id);
        if (it == gRoutines.end()) continue;
        RoutineRec& rec = *it->second;
        if (rec.owner.get() != c && rec.owner) continue;
        if (rec.running) rec.stopRequested = true;
        else Finish(rec);
    }
}

void CancelInvokesOf(Component* c) {
    for (auto& i : gInvokes)
        if (i.owner.get() == c || !i.owner) i.cancelled = true;
}

void ResumeFrameRoutines() {
    static std::vector<std::uint64_t> ids;
    for (std::uint64_t id : Snapshot(ids)) {
        auto it = gRoutines.find(id);
        if (it == gRoutines.end()) continue;
        RoutineRec& rec = *it->second;
        if (rec.done || rec.running) continue;
        // Tested before Due, whose predicate might use the gone owner.
        if (!rec.owner) {
            Finish(rec);
            continue;
        }
        if (Due(rec.handle.promise().wait)) Resume(id);
    }
}

// No frame check here: a wait begun earlier in the same frame can end in this pass.
void ResumeFixedStepRoutines() {
    static std::vector<std::uint64_t> ids;
    for (std::uint64_t id : Snapshot(ids)) {
        auto it = gRoutines.find(id);
        if (it == gRoutines.end()) continue;
        RoutineRec& rec = *it->second;
        if (rec.done || rec.running) continue;
        if (rec.handle.promise().wait.kind == WaitState::Kind::FixedStep) Resume(id);
    }
}

void RunInvokes() {
    // Calls added while running wait for the next frame.
    std::size_t n = gInvokes.size();
    for (std::size_t i = 0; i < n && i < gInvokes.size(); ++i) {
        if (gInvokes[i].cancelled) continue;
        Component* owner = gInvokes[i].owner.get();
        if (!owner) {
            gInvokes[i].cancelled = true;
            continue;
        }
        if (!owner->gameObject()->activeInHierarchy()) continue;
        if (Time::time + 1e-9 < gInvokes[i].nextTime) continue;
        // Copied because fn may add calls, and the growing vector would move the entry being
        // executed.
        std::function<void()> fn = gInvokes[i].fn;
        // Updated before the call, so fn can cancel its own repeat. Late repeats catch up one per
        // pass: due at 1.0 with rate 0.5 and the clock at 2.2, the next time becomes 1.5, still
        // overdue for the following pass. A rate of 0 advances by 1e-6 instead, in effect one call
        // per pass while the clock moves.
        if (gInvokes[i].rate < 0) gInvokes[i].cancelled = true;
        else gInvokes[i].nextTime += gInvokes[i].rate > 0 ? gInvokes[i].rate : 1e-6;
        fn();
    }
    std::erase_if(gInvokes, [](const InvokeRec& r) { return r.cancelled; });
}

void QueueDelayedDestroy(GameObject* go, float delay) { gDelayed.push_back({Ref<GameObject>(go), Time::time + delay}); }

void RunDelayedDestroys() {
    for (auto& d : gDelayed)
        if (d.object && Time::time + 1e-9 >= d.time) {
            QueueDestroy(d.object.get());
            d.object = nullptr;
        }
    std::erase_if(gDelayed, [](const DelayedDestroy& d) { return !d.object; });
}

// Finish destroys each coroutine frame, which erasing the records would not do. The id counters
// run on, so an old handle cannot match a later routine.
void ResetScheduler() {
    for (std::uint64_t id : Snapshot()) {
        auto it = gRoutines.find(id);
        if (it != gRoutines.end() && !it->second->running) Finish(*it->second);
    }
    gRoutines.clear();
    gInvokes.clear();
    gDelayed.clear();
}

std::size_t RunningRoutineCount() { return gRoutines.size(); }

}  // namespace core
}  // namespace engine

namespace engine::Diagnostics {

std::size_t Routines() { return gRoutines.size(); }

// Also counts routines whose owner is in a scene that is neither active nor persistent. Asking for
// the two scenes creates them if there are none.
std::size_t RoutinesWithoutOwner() {
    Scene* active = SceneManager::ActiveScene();
    Scene* persistent = SceneManager::PersistentScene();
    std::size_t n = 0;
    for (const auto& [id, rec] : gRoutines) {
        Component* owner = rec->owner.get();
        Scene* scene = owner ? owner->gameObject()->scene() : nullptr;
        n += !scene || (scene != active && scene != persistent);
    }
    return n;
}

// Cancelled calls stay in the list until RunInvokes erases them, so its size would count too many.
std::size_t PendingInvokes() {
    std::size_t n = 0;
    for (const InvokeRec& i : gInvokes) n += !i.cancelled && i.owner;
    return n;
}

}  // namespace engine::Diagnostics
