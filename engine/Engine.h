#pragma once
#include <functional>

namespace engine {

/// The frame loop. One Frame() runs, in order: input, fixed steps (FixedUpdate,
/// physics step and trigger callbacks, routines waiting for a physics step),
/// Start, Update, routines and timed calls, tweens, background ticks,
/// main-thread dispatch, destruction and scene change, render. Modules above
/// the core (physics, render) plug in through the hooks.
namespace Engine {
/// Runs one frame that lasted `realDelta` real seconds.
void Frame(float realDelta);
/// Runs frames of `dt` until `seconds` of real time have passed.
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
/// Called once per frame with the real frame time, also while the app is
/// paused, after main-thread dispatch (audio clock).
void SetLateHook(std::function<void(float)> fn);

/// The app in the background, as a phone pauses an app while a screen of the
/// system (a full-screen advert) is in front of it. A paused frame still
/// polls, latches input and runs the input hook (the pointer reaches the
/// screen in front), the background ticks, main-thread dispatch, destruction,
/// the late hook and drawing; but the game stands still: no scaled or
/// unscaled game time passes, and no fixed step, Start, Update, routine,
/// timed call, tween or scene change runs. Real time and the wall clock go
/// on. Taken once a frame, after the input hook (a tap there may open or
/// close what is in front); Reset clears it.
void SetAppPaused(bool paused);
bool AppPaused();
/// `fn` runs every frame with the real frame time, paused or not, before
/// main-thread dispatch: services that run beside the game (an advert's own
/// timers). One tick per owner; kept until the owner removes it, also
/// across Reset.
void AddBackgroundTick(const void* owner, std::function<void(float)> fn);
void RemoveBackgroundTick(const void* owner);

/// Back to a clean state: scenes unloaded, clocks, input, routines, tweens and
/// queues reset. Registered scene builders and hooks are kept unless `everything`.
void Reset(bool everything = false);
/// Quit request (window closed, script quit).
void RequestQuit();
bool QuitRequested();
}  // namespace Engine

}  // namespace engine
