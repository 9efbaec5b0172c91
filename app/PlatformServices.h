#pragma once

/// The device services the game reaches through engine::Platform besides the
/// device itself: the notification scheduler on the data folder and the
/// share sheet (the clipboard in a window; kept in memory in a headless run,
/// which has no clipboard). Their state is published for dumps as
/// "platform".
namespace PlatformServices {
/// After the device and the renderer are up.
void Install(bool headless);
/// Before the renderer shuts down: puts the recording doubles back.
void Remove();
}  // namespace PlatformServices
