#pragma once
#include <functional>

namespace engine {

/// The frame loop. One Frame() runs, in order: input, fixed steps (FixedUpdate,
/// physics step and trigger callbacks, routines waiting for a physics step),
/// Start, Update, routines and timed calls, tweens, main-thread dispatch,
/// destruction and scene change, render. Modules above the core (physics,
/// render) plug in through the hooks.
namespace Engine {
/// Runs one frame that lasted `unscaledDelta` real seconds.
void Frame(float unscaledDelta);
/// Runs frames of `dt` until `seconds` of unscaled time have passed.
void RunFor(float seconds, float dt = 1.0f / 60.0f);
void RunFrames(int n, float dt = 1.0f / 60.0f);

/// Called once per fixed step, after every FixedUpdate (the physics step).
void SetPhysicsStepHook(std::function<void()> fn);
/// Called at the end of every frame (drawing).
void SetRenderHook(std::function<void()> fn);
/// Called at the start of every frame, before input is latched (window events).
void SetPollHook(std::function<void()> fn);
/// Called right after input is latched, before the fixed steps (UI pointer handling).
void SetInputHook(std::function<void()> fn);
/// Called once per frame with the unscaled frame time, after main-thread
/// dispatch (audio clock, service polling).
void SetLateHook(std::function<void(float)> fn);

/// Back to a clean state: scenes unloaded, clocks, input, routines, tweens and
/// queues reset. Registered scene builders and hooks are kept unless `everything`.
void Reset(bool everything = false);
/// Quit request (window closed, script quit).
void RequestQuit();
bool QuitRequested();
}  // namespace Engine

}  // namespace engine
