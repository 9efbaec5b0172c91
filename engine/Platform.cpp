/*
 * Serves the engine's device queries and file helpers on a POSIX desktop. One device pointer is
 * kept for the process: device() hands it out and SetDevice swaps it, while DesktopDevice answers
 * from settings that its constructor has already resolved. Atomic writes go through a check of the
 * target, a fresh temporary file, an fsync and a rename; reads open the path first and then judge
 * what was opened. Stop signals leave their number in an atomic and ask the engine to quit, so the
 * name can be looked up later.
 */
#include "engine/Platform.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"

extern char** environ;

namespace engine {
namespace {

// The static is built on first use, so a caller that runs before any SetDevice still finds a
// device. Returning the pointer itself by reference lets SetDevice exchange it in place.
std::unique_ptr<Device>& Installed() {
    static std::unique_ptr<Device> current = std::make_unique<RecordingDevice>();
    return current;
}

std::string Trim(std::string s) {
    // Taking the character as unsigned matters: isspace is undefined for negative values, which
    // bytes above 0x7f can be as plain char.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse match points just past the last kept character, so " ab \n" ends as
    // "ab". For all-blank text the first erase already emptied the string and this one removes
    // nothing.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset. With neither variable usable, the folder
    // is relative to the working directory.
    if (xdg && *xdg) return std::string(xdg) + "/tunnel-street";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tunnel-street";
}

std::string MachineId() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (in) std::getline(in, id);
    id = Trim(id);
    // A missing, unreadable or blank file gives the fixed name, so the identifier is never empty.
    return id.empty() ? "desktop-device" : id;
}

bool AnyInterfaceUp() {
    ifaddrs* list = nullptr;
    // A failed query counts as unreachable; there is no list to free in that case.
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        unsigned flags = a->ifa_flags;
        // Loopback is left out because it is up even without a network. A true result means that a
        // link is up, not that a server answers.
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

/// What a file that is not a regular one is, for messages.
std::string KindOf(mode_t mode) {
    // This can match only for a mode from lstat, as in NotReplaceable; ReadRegularFile passes the
    // mode of an opened descriptor.
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

std::string SizeText(std::size_t bytes) {
    // A unit is used only when it divides exactly, so no rounding hides the real limit: 2048 gives
    // "2 KiB", 1536 stays "1536 bytes", and one and a half MiB gives "1536 KiB".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

/// Empty when `path` holds a regular file or nothing (so it may be
/// replaced); else why not.
std::string NotReplaceable(const std::string& path) {
    struct stat st {};
    // lstat judges a link itself, even one whose target is missing. Only ENOENT means the place is
    // free; other failures are reported, since nothing is then known about the path.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : "cannot write " + path + ": " + std::strerror(errno);
    if (S_ISREG(st.st_mode)) return {};
    return path + " is not a regular file but " + KindOf(st.st_mode) + "; not replacing it";
}

/// Eight letters and digits for a fresh file name; not the game's random
/// generator, whose seeded sequence must not move.
std::string RandomSuffix() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    std::uint64_t bits = 0;
    // Non-blocking, so a system whose random pool is not ready yet does not stall the caller. The
    // fallback's counter keeps two calls in the same clock tick of one process apart.
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits))
        bits = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (std::uint64_t(::getpid()) << 32) ^ counter++;
    std::string out;
    // Takes base-36 digits, lowest first: 37 would give "bb" followed by six "a".
    for (int i = 0; i < 8; ++i, bits /= 36) out += alphabet[bits % 36];
    return out;
}

bool WriteWhole(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // interrupted call is retried, and a zero result counts as failure because the loop could
        // otherwise spin forever.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Only a lock-free store happens in the handler.
std::atomic<int> gStopSignal{0};
// An atomic built on a lock could deadlock if the signal interrupted the thread holding it, so
// such a platform fails to build.
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) {
    // Stored before the quit request, so code that acts on the request can already get the name
    // from StopSignalName.
    gStopSignal.store(signal);
    Engine::RequestQuit();
}

class DesktopDevice : public Device {
public:
    // Empty settings are replaced by the machine's values once, here; later changes to the
    // environment have no effect on this device.
    explicit DesktopDevice(const DesktopDeviceDef& def)
        : dataDir(def.dataDir.empty() ? DefaultDataDir() : def.dataDir),
          deviceId(def.deviceId.empty() ? MachineId() : def.deviceId),
          applicationId(def.applicationId),
          network(def.network),
          urlOpener(def.urlOpener) {}

    std::string PersistentDataPath() const override {
        std::error_code ec;
        // An existing folder is no error. This runs on every call, so a folder removed meanwhile
        // is made again; the path is returned even when that fails.
        std::filesystem::create_directories(dataDir, ec);
        if (ec) Log::Error("cannot create data folder " + dataDir + ": " + ec.message());
        return dataDir;
    }

    std::string DeviceUniqueIdentifier() const override { return deviceId; }

    std::string ApplicationIdentifier() const override { return applicationId; }

    bool IsReachable() const override {
        // Online and Offline are fixed answers that never look at the machine. Auto leaves the
        // switch and queries the interfaces afresh on each call.
        switch (network) {
            case DesktopDeviceDef::Network::Online: return true;
            case DesktopDeviceDef::Network::Offline: return false;
            case DesktopDeviceDef::Network::Auto: break;
        }
        return AnyInterfaceUp();
    }

    void Vibrate() override { Log::Info("vibrate"); }

    void OpenURL(const std::string& url) override {
        // Checked before the opener, so an unsupported link is refused and logged as such even in
        // a run without an opener.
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
        // posix_spawnp returns the error number, hence strerror(rc) rather than errno. Only a
        // failure to start is seen here; what the opener does with the link is not reported back.
        int rc = posix_spawnp(&pid, urlOpener.c_str(), nullptr, nullptr, argv, environ);
        if (rc != 0) {
            Log::Error("cannot start " + urlOpener + ": " + std::string(std::strerror(rc)));
            return;
        }
        Log::Info("opening URL " + url);
        // Reap the child without holding up the frame.
        std::thread([pid] {
            int status = 0;
            // An ended child stays a zombie until waited for. A signal can interrupt the wait, so
            // it is repeated; the exit status is dropped.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    }

private:
    // This and deviceId hold resolved values and are not empty; urlOpener may be, and then links
    // are only logged.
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
    // Bytes from 0x80 up pass because they are compared as unsigned; as signed characters they
    // would be negative and look like control characters.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// The reference holds only while this device lives: after SetDevice, the old one belongs to
// whoever took the returned pointer.
Device& device() { return *Installed(); }

std::unique_ptr<Device> SetDevice(std::unique_ptr<Device> d) {
    // Null becomes a recording device, so device() never dereferences a null pointer.
    if (!d) d = std::make_unique<RecordingDevice>();
    std::swap(Installed(), d);
    return d;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    // Checked first so that a target that may not be replaced costs no temporary file.
    if (std::string why = NotReplaceable(path); !why.empty()) {
        error = why;
        return false;
    }
    // A fresh name, created here and now: an existing file or link of that
    // name is never opened, so the write cannot land outside the folder.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = path + ".tmp-" + RandomSuffix();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a taken name is worth another try; a missing folder or a refused permission would
        // fail the same way with each new name.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot write " + path + " (no temporary file beside it: " + std::strerror(errno) + ")";
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    bool ok = WriteWhole(fd, bytes) && ::fsync(fd) == 0;
    // close and unlink may change errno, so the reason is saved first. A close error is taken over
    // only when everything before it worked, so the first failure is the one reported.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = "cannot write " + tmp + ": " + std::strerror(savedErrno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Checked again: something else may have been put there meanwhile.
    if (std::string why = NotReplaceable(path); !why.empty()) {
        error = why;
        ::unlink(tmp.c_str());
        return false;
    }
    // The temporary file lies in the same folder, so the rename replaces the old file in one step
    // instead of copying.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare file name has no folder part, so "." is synced. Failures here are ignored: the new
    // content is already in place and the result stays true.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::string error;
    if (WriteFileAtomically(path, bytes, error)) return true;
    Log::Error(error);
    return false;
}

FileRead ReadRegularFile(const std::string& path, const ReadDef& def) {
    FileRead r;
    // Non-blocking, so that opening a FIFO does not wait for a writer; the
    // type is checked on what was opened.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (def.followLinks ? 0 : O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT) {
            r.status = FileRead::Status::Missing;
            r.error = "no such file";
        } else if (e == ELOOP && !def.followLinks) {
            // With O_NOFOLLOW, opening a link fails with ELOOP. When links are followed, the same
            // error means too many links in a row and is reported as Failed.
            r.status = FileRead::Status::NotRegular;
            r.error = "not a regular file but a symbolic link";
        } else {
            r.status = FileRead::Status::Failed;
            r.error = std::string("cannot open: ") + std::strerror(e);
        }
        return r;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the descriptor, not the path, so the file checked is the one read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        r.status = FileRead::Status::Failed;
        r.error = std::string("cannot read: ") + std::strerror(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = FileRead::Status::NotRegular;
        r.error = "not a regular file but " + KindOf(st.st_mode);
        return r;
    }
    const std::string tooLarge = "larger than " + SizeText(def.maxBytes);
    // Refuses by the reported size before reading anything; a file of exactly maxBytes is still
    // allowed.
    if (std::uint64_t(st.st_size) > def.maxBytes) {
        r.status = FileRead::Status::TooLarge;
        r.error = tooLarge;
        return r;
    }
    ::fcntl(fd, F_SETFL, O_RDONLY);
    // Read to at most one byte past the limit: the file may grow meanwhile.
    const std::size_t limit = def.maxBytes + 1;
    // One byte more than the reported size lets the end show up without growing the buffer: 10000
    // bytes get 10001, and the second read returns zero. The minimum of 4096 serves files that
    // report size zero yet have content, as under /proc.
    std::string bytes(std::min(limit, std::max(std::size_t(st.st_size) + 1, std::size_t(4096))), '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= limit) break;
            bytes.resize(std::min(bytes.size() * 2, limit));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.status = FileRead::Status::Failed;
            r.error = std::string("cannot read: ") + std::strerror(errno);
            return r;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    // Reached when the file grew after the size check: the extra byte was filled, so the content
    // does not fit.
    if (got > def.maxBytes) {
        r.status = FileRead::Status::TooLarge;
        r.error = tooLarge;
        return r;
    }
    // Cuts off the unused tail. The bytes are handed over only here, so a failed read never
    // returns partial content.
    bytes.resize(got);
    r.status = FileRead::Status::Ok;
    r.bytes = std::move(bytes);
    return r;
}

std::string PrepareWritableFolder(const std::string& folder) {
    std::error_code ec;
    // The returned reasons are phrased to follow the folder's name in a caller's message. A link
    // to a folder counts as a folder.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) return "not a folder";
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot be created (" + ec.message() + ")";
    // Permissions alone do not say it (read-only mounts, the superuser), so
    // a file is made and removed.
    const std::string probe = folder + "/.write-check-" + RandomSuffix();
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::string("cannot be written (") + std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

void QuitOnStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // No further signals are blocked while the handler runs; if both stop signals arrive, the
    // later store wins.
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a save in progress is not cut short
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

std::string StopSignalName() {
    switch (gStopSignal.load()) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    // The initial zero lands here, meaning that no stop signal has arrived.
    default: return {};
    }
}

std::string MoveAside(const std::string& path) {
    std::string base = path + ".unreadable-" + std::to_string(std::time(nullptr));
    std::string target = base;
    std::error_code ec;
    // For a taken "p.unreadable-1000" the next names are "p.unreadable-1000-1", then "-2". If the
    // existence check itself fails, the loop ends and the rename reports the problem.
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
