#pragma once

namespace engine {
class RecordingNotificationScheduler;
class RecordingShareSheet;
}  // namespace engine

/// The recording doubles of a run on the recording device.
struct PlatformRecorders {
    engine::RecordingNotificationScheduler* notifications = nullptr;
    engine::RecordingShareSheet* shares = nullptr;
};

/// The device services the game reaches through engine::Platform besides the
/// device itself: the notification scheduler and the share sheet. Either
/// way their state is published for dumps as "platform".
namespace PlatformServices {
/// The desktop's, after the device and the renderer are up: the scheduler on
/// the data folder, and the clipboard in a window (a headless run has none,
/// so it keeps the shared texts in memory).
void InstallDesktop(bool headless);
/// New recording doubles, so that a run sees nothing of the one before.
/// Valid until Remove.
PlatformRecorders InstallRecording();
/// At the end of a run, before the renderer goes: new recording doubles
/// again, and the run's shared texts forgotten.
void Remove();
}  // namespace PlatformServices
