#pragma once

namespace engine {

/// The engine's clocks. Scaled time stands still at timeScale 0; unscaled time
/// runs at any time scale but, like scaled time, stands still while the app
/// is paused (Engine::SetAppPaused); real time always runs. Written by the
/// frame loop only.
struct Time {
    static inline float deltaTime = 0;          ///< scaled seconds of this frame (fixedDeltaTime inside a fixed step)
    static inline float unscaledDeltaTime = 0;  ///< seconds of this frame at any time scale (0 while paused)
    static inline double time = 0;              ///< scaled seconds since start (the game clock)
    static inline double unscaledTime = 0;      ///< seconds since start at any time scale, not counting pauses
    static inline double realtimeSinceStartup = 0;  ///< real seconds since start, pauses included
    static inline double fixedTime = 0;         ///< scaled time of the last fixed step
    static inline float timeScale = 1;
    static inline float fixedDeltaTime = 0.02f;
    /// A frame whose time is within this share (0..0.5) of one fixed step
    /// takes exactly one step; the difference is carried and only a whole
    /// step of drift adds or drops one. With a step of one display frame this
    /// keeps one step per frame under the jitter of real frame times.
    static inline float fixedStepSnap = 0;
    static inline float maximumDeltaTime = 1.0f / 3.0f;  ///< scaled frame time is capped here
    static inline int frameCount = 0;
    static inline int targetFrameRate = 60;
    static inline bool inFixedStep = false;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0;
        time = unscaledTime = fixedTime = realtimeSinceStartup = 0;
        timeScale = 1;
        fixedDeltaTime = 0.02f;
        fixedStepSnap = 0;
        frameCount = 0;
        inFixedStep = false;
    }
};

}  // namespace engine
