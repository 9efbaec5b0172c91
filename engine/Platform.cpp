#include "engine/Platform.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace engine {
namespace {

std::unique_ptr<Device>& Installed() {
    static std::unique_ptr<Device> current = std::make_unique<RecordingDevice>();
    return current;
}

std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/tunnel-street";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tunnel-street";
}

std::string MachineId() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (in) std::getline(in, id);
    id = Trim(id);
    return id.empty() ? "desktop-device" : id;
}

bool AnyInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        unsigned flags = a->ifa_flags;
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

class DesktopDevice : public Device {
public:
    explicit DesktopDevice(const DesktopDeviceDef& def)
        : dataDir(def.dataDir.empty() ? DefaultDataDir() : def.dataDir),
          deviceId(def.deviceId.empty() ? MachineId() : def.deviceId),
          applicationId(def.applicationId),
          network(def.network),
          urlOpener(def.urlOpener) {}

    std::string PersistentDataPath() const override {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) Log::Error("cannot create data folder " + dataDir + ": " + ec.message());
        return dataDir;
    }

    std::string DeviceUniqueIdentifier() const override { return deviceId; }

    std::string ApplicationIdentifier() const override { return applicationId; }

    bool IsReachable() const override {
        switch (network) {
            case DesktopDeviceDef::Network::Online: return true;
            case DesktopDeviceDef::Network::Offline: return false;
            case DesktopDeviceDef::Network::Auto: break;
        }
        return AnyInterfaceUp();
    }

    void Vibrate() override { Log::Info("vibrate"); }

    void OpenURL(const std::string& url) override {
        if (!Platform::IsOpenableUrl(url)) {
            Log::Warning("refused to open URL with an unsupported scheme: " + url);
            return;
        }
        if (urlOpener.empty()) {
            Log::Info("no URL opener in this run; not opening " + url);
            return;
        }
        // The URL is one argv entry and no shell is involved, so its text
        // cannot turn into a command; the scheme check keeps it from being
        // read as an option.
        char* argv[] = {urlOpener.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, urlOpener.c_str(), nullptr, nullptr, argv, environ);
        if (rc != 0) {
            Log::Error("cannot start " + urlOpener + ": " + std::string(std::strerror(rc)));
            return;
        }
        Log::Info("opening URL " + url);
        // Reap the child without holding up the frame.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    }

private:
    std::string dataDir;
    std::string deviceId;
    std::string applicationId;
    DesktopDeviceDef::Network network;
    std::string urlOpener;
};

}  // namespace

std::unique_ptr<Device> MakeDesktopDevice(const DesktopDeviceDef& def) {
    return std::make_unique<DesktopDevice>(def);
}

namespace Platform {

// Only these schemes reach the desktop opener; anything else (file:, a
// command-line option, a custom handler) is refused.
bool IsOpenableUrl(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme != "http" && scheme != "https" && scheme != "mailto") return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

Device& device() { return *Installed(); }

std::unique_ptr<Device> SetDevice(std::unique_ptr<Device> d) {
    if (!d) d = std::make_unique<RecordingDevice>();
    std::swap(Installed(), d);
    return d;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        Log::Error("cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    int savedErrno = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        Log::Error("cannot write " + tmp + ": " + std::strerror(savedErrno));
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("cannot replace " + path + ": " + std::strerror(errno));
        std::remove(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::string MoveAside(const std::string& path) {
    std::string base = path + ".unreadable-" + std::to_string(std::time(nullptr));
    std::string target = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    if (ec) {
        Log::Error("cannot move " + path + " aside: " + ec.message());
        return {};
    }
    return target;
}

}  // namespace Platform
}  // namespace engine
