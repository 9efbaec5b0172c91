#pragma once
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
/// new content whole: writes <path>.tmp, flushes, fsyncs and renames it over
/// the file. False, with an error log line, when any step fails.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
/// Renames a damaged file to <path>.unreadable-<unix time> (with a counter
/// when that name is taken) so it is kept for inspection instead of being
/// overwritten. Returns the new path, or empty when the rename failed.
std::string MoveAside(const std::string& path);
}  // namespace Platform

}  // namespace engine
