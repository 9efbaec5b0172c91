#pragma once
#include <string>
#include <vector>

namespace engine {

/// The audio device and the audio clock that sources play by.
namespace Audio {
/// With a device: opens the mixer at 44100 Hz; when that fails the failure is
/// logged and audio runs headless. Without: headless (clock only, no sound).
void Init(bool withDevice);
/// Stops every source and closes the device.
void Shutdown();
bool HasDevice();
/// Mixer channels sounding now (0 without a device).
int PlayingChannels();

/// Advances the audio clock by real (unscaled) seconds and applies volume and
/// mute changes. The app calls it once per frame.
void Update(float unscaledDt);
/// Seconds on the audio clock.
double Now();
/// Seconds of sound the device has mixed since it opened (0 without one):
/// where a recording of the output has got to.
double MixedSeconds();

/// One Play() call, as tests see it.
struct PlayRecord {
    std::string clipName;
    float volume;
    double time;  ///< audio clock at the call
    bool loop = false;
    bool mute = false;
};
const std::vector<PlayRecord>& History();
void ClearHistory();
}  // namespace Audio

}  // namespace engine
