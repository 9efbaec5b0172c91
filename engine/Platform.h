#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// What the game asks of the device it runs on. The desktop build answers from
/// the command line and the machine; tests put a RecordingDevice in its place.
class Device {
public:
    virtual ~Device() = default;
    /// Folder for records, preferences and pictures; exists once asked for.
    virtual std::string PersistentDataPath() const = 0;
    /// The device's unique identifier (may contain dashes).
    virtual std::string DeviceUniqueIdentifier() const = 0;
    /// The app's package identifier on this platform (reverse domain form).
    virtual std::string ApplicationIdentifier() const = 0;
    /// True when the network is reachable.
    virtual bool IsReachable() const = 0;
    virtual void Vibrate() = 0;
    /// Opens a web page or mail link in the user's program for it. Only
    /// http, https and mailto links are opened; others are refused with a
    /// log line.
    virtual void OpenURL(const std::string& url) = 0;
};

/// Test double: answers from its fields and records what it was asked to do.
class RecordingDevice : public Device {
public:
    std::string dataPath = ".";
    std::string deviceId = "0123456789abcdef0123456789abcdef";
    std::string applicationId = "org.example.tunnelstreet";
    bool reachable = false;
    int vibrations = 0;
    std::vector<std::string> openedUrls;

    std::string PersistentDataPath() const override { return dataPath; }
    std::string DeviceUniqueIdentifier() const override { return deviceId; }
    std::string ApplicationIdentifier() const override { return applicationId; }
    bool IsReachable() const override { return reachable; }
    void Vibrate() override { ++vibrations; }
    void OpenURL(const std::string& url) override { openedUrls.push_back(url); }
};

/// Settings of the desktop device, usually from the command line.
struct DesktopDeviceDef {
    std::string dataDir;   ///< empty: $XDG_DATA_HOME/tunnel-street or ~/.local/share/tunnel-street
    std::string deviceId;  ///< empty: /etc/machine-id
    std::string applicationId = "org.example.tunnelstreet";
    enum class Network { Auto, Online, Offline } network = Network::Auto;
    /// Program that opens links, found on PATH and given the link as its one
    /// argument; empty: links are only logged (headless runs have no
    /// desktop to open them on).
    std::string urlOpener = "xdg-open";
};

std::unique_ptr<Device> MakeDesktopDevice(const DesktopDeviceDef& def);

namespace Platform {
/// The device in use; a RecordingDevice until one is installed.
Device& device();
/// Installs a device and returns the previous one.
std::unique_ptr<Device> SetDevice(std::unique_ptr<Device> d);
inline std::string PersistentDataPath() { return device().PersistentDataPath(); }
inline std::string DeviceUniqueIdentifier() { return device().DeviceUniqueIdentifier(); }
inline std::string ApplicationIdentifier() { return device().ApplicationIdentifier(); }
inline void OpenURL(const std::string& url) { device().OpenURL(url); }
/// True for the links OpenURL passes on: an http, https or mailto scheme
/// and no control characters.
bool IsOpenableUrl(const std::string& url);

/// Replaces the file at `path` so that a crash leaves either the old or the
/// new content whole: writes a temporary file of a fresh name in the same
/// folder (created anew, never an existing file or link; owner-only), fsyncs
/// it and renames it over the file. Only a regular file (not a link, FIFO,
/// device or folder) is replaced. False, with an error log line, when any
/// step fails.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
/// The same without the log line: `error` says what failed, naming the file.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

/// WriteFileAtomically on the one writer thread, so that the frame that
/// saves pays only for handing the bytes over (the fsyncs take about a
/// millisecond). Writes run one at a time in the order they were queued, each
/// as durable as WriteFileAtomically; a failure is logged from the writer
/// (`onFailure` gets the error text instead, when given).
void WriteFileAtomicallyInBackground(const std::string& path, std::string bytes,
                                     std::function<void(const std::string& error)> onFailure = {});
/// Returns when every write queued so far is on disk. Readers of files that
/// are written in the background call it first; the boot's stop calls it, and
/// so does the process's exit.
void WaitForPendingWrites();

/// Reading a file from outside: only a regular file, checked without
/// blocking (a FIFO or a device is never waited on), and at most a size that
/// fits what it holds.
struct FileRead {
    enum class Status { Ok, Missing, NotRegular, TooLarge, Failed } status = Status::Missing;
    std::string bytes;  ///< the whole file when Ok
    std::string error;  ///< why not, e.g. "not a regular file (a FIFO)"; empty when Ok
};
struct ReadDef {
    std::size_t maxBytes = 1 << 20;
    /// False for files the game itself replaces: a link there is not read
    /// (a save would not replace it), so it counts as not a regular file.
    bool followLinks = true;
};
FileRead ReadRegularFile(const std::string& path, const ReadDef& def = {});

/// Makes the folder (and its parents) when missing and checks that a file
/// can be created in it. Empty when usable, else why not.
std::string PrepareWritableFolder(const std::string& folder);

/// Makes SIGTERM and SIGINT request an orderly quit (Engine::RequestQuit), as
/// closing the window does. Install before the window system starts, so that
/// it keeps these handlers instead of its own.
void QuitOnStopSignals();
/// "SIGTERM" or "SIGINT" once one was received, else empty.
std::string StopSignalName();
/// Renames a damaged file to <path>.unreadable-<unix time> (with a counter
/// when that name is taken) so it is kept for inspection instead of being
/// overwritten. Returns the new path, or empty when the rename failed.
std::string MoveAside(const std::string& path);
}  // namespace Platform

}  // namespace engine
