#pragma once
// One way to start and stop a run of the game, for the app, the bot and the
// game tests alike, so that every scene starts the same way everywhere.
//
//   BootDef def;                 // headless, recording device, temporary folder
//   def.seed = 7;
//   def.firstScene = "Game";
//   std::string error;
//   if (!Boot::Start(def, &error)) ...;
//   ... frames ...
//   Boot::Stop();
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/DateTime.h"
#include "engine/Platform.h"

namespace engine {
class RecordingNotificationScheduler;
class RecordingShareSheet;
}  // namespace engine

/// How a run starts. The defaults are a quiet run for tests: headless, on a
/// recording device in a new temporary folder, with no settings files, no
/// adverts, and the game's scenes starting with the first one registered.
struct BootDef {
    // --- Engine ---

    /// No window and no audio device: frames go to an offscreen picture.
    bool headless = true;
    /// Window size, or the offscreen picture's size (screenshots) when headless.
    int windowWidth = 540;
    int windowHeight = 960;
    /// Headless frames are drawn every frame; off, only when a screenshot
    /// asks (it draws the current state itself), which is faster.
    bool drawHeadlessFrames = false;

    // --- Device and data folder ---

    enum class Device {
        /// The machine's own: its id, the user's data folder, its network,
        /// the desktop's notifications and share sheet (links are only
        /// logged when headless).
        Desktop,
        /// engine::RecordingDevice: a fixed id, offline, and a record of what
        /// the game asked of it (vibrations, opened addresses), with a new
        /// recording notification scheduler and share sheet for the run.
        Recording,
    };
    Device device = Device::Recording;
    /// Empty: the device's own (desktop: the machine id).
    std::string deviceId;
    /// Desktop only: reachability as the interfaces say, or forced.
    engine::DesktopDeviceDef::Network network = engine::DesktopDeviceDef::Network::Auto;
    /// The data folder (preference store, records, settings override).
    /// Empty: a new empty folder under the system's temporary folder, named
    /// from `temporaryName` and removed by Stop; on the desktop device, the
    /// user's data folder instead.
    std::string dataDir;
    /// Names the temporary folder, so that a left-over one shows who made it.
    std::string temporaryName = "tunnel-run";

    // --- Game ---

    /// The random generators' seed; none: as they are.
    std::optional<std::uint64_t> seed;
    /// The wall clock starts here; none: the real time.
    std::optional<engine::DateTime> now;
    /// Reads the settings files: the shipped settings.json, then one in the
    /// data folder, then `settingsFile` (when set; it must exist). Off: none
    /// is read and every setting reads as its built-in fallback.
    bool loadSettings = false;
    std::string settingsFile;

    enum class Adverts {
        /// No advertising service and no controller (a test installs its double).
        None,
        /// The house service, its timings from the settings, and the run's
        /// advert controller, made before the first scene.
        House,
        /// As House, but every advert load fails.
        HouseNoFill,
    };
    Adverts adverts = Adverts::None;

    enum class Online {
        /// No online services and no sign-in controller (a test installs its doubles).
        None,
        /// The services the settings choose (app/OnlineServices: local unless
        /// the networked settings are set) and the run's sign-in controller,
        /// made before the first scene.
        Chosen,
    };
    Online online = Online::None;

    /// Registers the game's scenes (and the engine test scene after them),
    /// applies the game's engine settings and loads `firstScene`. Off: no
    /// scene is registered or loaded (game tests build the parts they test).
    bool scenes = true;
    /// Empty: the first scene registered. An unknown name fails Start.
    std::string firstScene;
    /// Runs just before the first scene loads, with everything else up: the
    /// caller's own records and switches in the store (the bot's saved bag).
    std::function<void()> beforeFirstScene;
};

/// Starts and stops runs. One run at a time; a process may run many in turn.
namespace Boot {

/// Everything up to the first scene, in this order: a reset engine, the
/// device, the data folder with a fresh preference store (the record key
/// forgotten), the game's statics at their start values (switches read from
/// the store) and the run-wide dump values, the settings, seed and wall
/// clock, audio, the renderer, the pointer and physics steps, the platform
/// services (the desktop's, or new recording doubles), the adverts, then the
/// first scene. False with a message when something is missing (the caller
/// still calls Stop).
bool Start(const BootDef& def, std::string* error = nullptr);

/// Ends the run: the scenes unload first (their clean-up saves while every
/// module still runs), the advertising service goes (its worker is joined),
/// the engine is reset, the store closed, the game's statics and settings
/// put back, and a temporary data folder removed. The renderer and audio
/// stay up for the next Start in the process.
void Stop();

/// At process end, after Stop: closes the window and the audio device.
void Shutdown();

/// The data folder of the run.
const std::string& DataDir();
/// The run's recording device (null on the desktop device); valid until the next Start.
engine::RecordingDevice* Recorder();
/// The run's recording notification scheduler and share sheet (null on the
/// desktop device); valid until Stop.
engine::RecordingNotificationScheduler* RecordedNotifications();
engine::RecordingShareSheet* RecordedShares();

}  // namespace Boot
