#include "engine/Notifications.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr const char* kFileName = "notifications.json";
constexpr const char* kLockName = "notifications.lock";
// A few notifications of some hundred bytes each; far below this.
constexpr std::size_t kMaxFileBytes = 1 << 20;

PendingNotification MakePending(const LocalNotification& n) {
    PendingNotification p;
    p.notification = n;
    p.notification.delaySeconds = std::max<std::int64_t>(0, n.delaySeconds);
    p.scheduledAt = WallClock::Now();
    p.due = p.scheduledAt.AddSeconds(p.notification.delaySeconds);
    return p;
}

void Replace(std::vector<PendingNotification>& pending, const LocalNotification& n) {
    std::erase_if(pending, [&](const PendingNotification& p) { return p.notification.id == n.id; });
    pending.push_back(MakePending(n));
}

// --- The file ---

/// One entry of the file; false with a reason when a field is missing or of
/// the wrong kind.
bool FromJson(const json& j, PendingNotification& out, std::string& reason) {
    if (!j.is_object()) {
        reason = "an entry is not an object";
        return false;
    }
    auto field = [&](const char* name, bool (json::*isKind)() const noexcept) -> const json* {
        auto it = j.find(name);
        if (it == j.end() || !((*it).*isKind)()) {
            reason = std::string("field \"") + name + "\" is missing or of the wrong type";
            return nullptr;
        }
        return &*it;
    };
    LocalNotification& n = out.notification;
    const json *id, *title, *message, *delay, *scheduled, *due, *ticker, *sound, *vibration, *light, *icon,
        *color, *largeIcon;
    if (!(id = field("id", &json::is_number_integer)) || !(title = field("title", &json::is_string)) ||
        !(message = field("message", &json::is_string)) ||
        !(delay = field("delaySeconds", &json::is_number_integer)) ||
        !(scheduled = field("scheduledAt", &json::is_string)) || !(due = field("due", &json::is_string)) ||
        !(ticker = field("ticker", &json::is_string)) || !(sound = field("sound", &json::is_boolean)) ||
        !(vibration = field("vibration", &json::is_boolean)) || !(light = field("light", &json::is_boolean)) ||
        !(icon = field("smallIcon", &json::is_string)) || !(color = field("smallIconColor", &json::is_array)) ||
        !(largeIcon = field("largeIcon", &json::is_string)))
        return false;
    const std::int64_t idValue = id->get<std::int64_t>();
    if (idValue < INT32_MIN || idValue > INT32_MAX) {
        reason = "an id is out of range";
        return false;
    }
    auto scheduledAt = DateTime::ParseIso(scheduled->get<std::string>());
    auto dueAt = DateTime::ParseIso(due->get<std::string>());
    if (!scheduledAt || !dueAt) {
        reason = "a time is not YYYY-MM-DDTHH:MM:SS";
        return false;
    }
    if (icon->get<std::string>() != NotificationIconName(NotificationIcon::Clock)) {
        reason = "unknown small icon \"" + icon->get<std::string>() + "\"";
        return false;
    }
    if (color->size() != 4 || !std::all_of(color->begin(), color->end(), [](const json& v) { return v.is_number(); })) {
        reason = "\"smallIconColor\" is not four numbers";
        return false;
    }
    n.id = int(idValue);
    n.title = title->get<std::string>();
    n.message = message->get<std::string>();
    n.delaySeconds = delay->get<std::int64_t>();
    n.ticker = ticker->get<std::string>();
    n.sound = sound->get<bool>();
    n.vibration = vibration->get<bool>();
    n.light = light->get<bool>();
    n.smallIcon = NotificationIcon::Clock;
    n.smallIconColor = {(*color)[0].get<float>(), (*color)[1].get<float>(), (*color)[2].get<float>(),
                        (*color)[3].get<float>()};
    n.largeIcon = largeIcon->get<std::string>();
    out.scheduledAt = *scheduledAt;
    out.due = *dueAt;
    return true;
}

/// Holds the notifications lock of a data folder while it lives. The game
/// and `tunnel-street notify` both read, change and rewrite the file; the
/// lock keeps one from overwriting what the other just wrote.
class FileLock {
public:
    explicit FileLock(const std::string& dir) {
        const std::string path = dir + "/" + kLockName;
        // Never through a link: the lock file is made in the data folder only.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            Log::Error("cannot open " + path + ": " + std::strerror(errno));
            return;
        }
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~FileLock() {
        if (fd >= 0) ::close(fd);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd = -1;
};

/// The pending notifications of a folder; none when there is no file. A file
/// that cannot be read is moved aside, with a log line, and counts as none.
std::vector<PendingNotification> Load(const std::string& dir) {
    const std::string path = dir + "/" + kFileName;
    // The file is replaced on every change, which is done only to a regular
    // file: anything else there (a link included) is set aside, not read.
    Platform::ReadDef def;
    def.maxBytes = kMaxFileBytes;
    def.followLinks = false;
    Platform::FileRead file = Platform::ReadRegularFile(path, def);
    if (file.status == Platform::FileRead::Status::Missing) return {};
    if (file.status == Platform::FileRead::Status::Failed) {
        // Unopenable (permissions): leave it where it is for the user to fix.
        Log::Error("cannot read " + path + ": " + file.error);
        return {};
    }
    std::string reason = file.error;
    std::vector<PendingNotification> out;
    if (reason.empty()) {
        std::string error;
        auto j = JsonReader::Parse(file.bytes, error);
        if (!j || !j->is_object() || !j->contains("pending") || !j->at("pending").is_array()) {
            reason = "not a JSON object with a \"pending\" list";
        } else {
            for (const auto& e : j->at("pending")) {
                PendingNotification p;
                if (!FromJson(e, p, reason)) break;
                out.push_back(std::move(p));
            }
        }
    }
    if (reason.empty()) return out;
    const std::string aside = Platform::MoveAside(path);
    Log::Error("pending notifications unreadable (" + reason + ")" +
               (aside.empty() ? std::string() : ", moved to " + aside));
    return {};
}

void Save(const std::string& dir, const std::vector<PendingNotification>& pending) {
    json list = json::array();
    for (const auto& p : pending) list.push_back(ToJson(p));
    std::string text;
    try {
        text = json{{"pending", list}}.dump(1, '\t');
    } catch (const json::exception& e) {
        // Only invalid UTF-8 in a title or message gets here.
        Log::Error(std::string("notifications not saved: ") + e.what());
        return;
    }
    Platform::WriteFileAtomically(dir + "/" + kFileName, text + "\n");
}

class DesktopNotificationScheduler : public NotificationScheduler {
public:
    explicit DesktopNotificationScheduler(std::string dir) : dir(std::move(dir)) {}

    void Schedule(const LocalNotification& n) override {
        Change([&](std::vector<PendingNotification>& pending) { Replace(pending, n); });
    }
    void Cancel(int id) override {
        Change([&](std::vector<PendingNotification>& pending) {
            std::erase_if(pending, [&](const PendingNotification& p) { return p.notification.id == id; });
        });
    }
    void CancelAll() override {
        Change([](std::vector<PendingNotification>& pending) { pending.clear(); });
    }
    std::vector<PendingNotification> Pending() const override {
        FileLock lock(dir);
        return Load(dir);
    }

private:
    template <class F>
    void Change(F&& change) {
        FileLock lock(dir);
        auto pending = Load(dir);
        auto before = pending;
        change(pending);
        if (pending != before) Save(dir, pending);
    }

    std::string dir;
};

std::unique_ptr<NotificationScheduler>& Installed() {
    static std::unique_ptr<NotificationScheduler> current = std::make_unique<RecordingNotificationScheduler>();
    return current;
}

}  // namespace

void RecordingNotificationScheduler::Schedule(const LocalNotification& n) { Replace(pending, n); }

void RecordingNotificationScheduler::Cancel(int id) {
    cancelled.push_back(id);
    std::erase_if(pending, [&](const PendingNotification& p) { return p.notification.id == id; });
}

void RecordingNotificationScheduler::CancelAll() {
    ++cancelAlls;
    pending.clear();
}

std::unique_ptr<NotificationScheduler> MakeDesktopNotificationScheduler(const std::string& dataDir) {
    return std::make_unique<DesktopNotificationScheduler>(dataDir);
}

nlohmann::json ToJson(const PendingNotification& p) {
    const LocalNotification& n = p.notification;
    const Color& c = n.smallIconColor;
    return nlohmann::json{{"id", n.id},
                {"title", n.title},
                {"message", n.message},
                {"delaySeconds", n.delaySeconds},
                {"scheduledAt", p.scheduledAt.ToIso()},
                {"due", p.due.ToIso()},
                {"ticker", n.ticker},
                {"sound", n.sound},
                {"vibration", n.vibration},
                {"light", n.light},
                {"smallIcon", NotificationIconName(n.smallIcon)},
                {"smallIconColor", {c.r, c.g, c.b, c.a}},
                {"largeIcon", n.largeIcon}};
}

std::string NotificationIconName(NotificationIcon icon) {
    switch (icon) {
        case NotificationIcon::Clock: return "clock";
    }
    return "clock";
}

NotificationDelivery DeliverDueNotifications(const std::string& dataDir, DateTime now, NotificationDisplay& display) {
    NotificationDelivery result;
    std::vector<PendingNotification> due;
    {
        FileLock lock(dataDir);
        for (auto& p : Load(dataDir)) {
            if (p.due <= now) due.push_back(std::move(p));
            else ++result.waiting;
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const PendingNotification& a, const PendingNotification& b) { return a.due < b.due; });

    // Shown without the lock held: a slow notification service must not hold
    // up a game that schedules meanwhile.
    std::vector<PendingNotification> shown;
    for (const auto& p : due) {
        if (!display.Show(p, result.error)) break;
        shown.push_back(p);
    }
    result.shown = int(shown.size());
    result.kept = int(due.size() - shown.size());
    if (result.kept == 0) result.error.clear();
    if (shown.empty()) return result;

    // Forget exactly what was shown: one the game rescheduled in the meantime
    // differs from it and stays. A crash before this point shows it again
    // next time, which is better than never.
    FileLock lock(dataDir);
    auto pending = Load(dataDir);
    const auto before = pending.size();
    std::erase_if(pending, [&](const PendingNotification& p) {
        return std::find(shown.begin(), shown.end(), p) != shown.end();
    });
    if (pending.size() != before) Save(dataDir, pending);
    return result;
}

namespace Platform {

NotificationScheduler& notifications() { return *Installed(); }

std::unique_ptr<NotificationScheduler> SetNotificationScheduler(std::unique_ptr<NotificationScheduler> s) {
    if (!s) s = std::make_unique<RecordingNotificationScheduler>();
    std::swap(Installed(), s);
    return s;
}

}  // namespace Platform
}  // namespace engine
