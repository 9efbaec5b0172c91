/*
 * Reads the command line, works out the data folder and has the due notifications delivered
 * through a display that wraps the desktop's and logs each success. The command line is checked in
 * full before any folder or service is touched, so a bad option delivers nothing.
 */
#include "app/NotifyTool.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Notifications.h"
#include "engine/Platform.h"
#include "engine/notify/FreedesktopNotificationDisplay.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "notify: %s\nusage: tunnel-street notify [--data-dir DIR] [--now YYYY-MM-DDTHH:MM:SS]\n",
                 message.c_str());
    return 2;
}

/// Logs each notification it shows, then hands it to the desktop.
class LoggingDisplay : public engine::NotificationDisplay {
public:
    explicit LoggingDisplay(engine::NotificationDisplay& desktop) : desktop(desktop) {}
    bool Show(const engine::PendingNotification& p, std::string& error) override {
        // A failed delivery passes the desktop's error on and logs nothing, so the log names only
        // what was really shown.
        if (!desktop.Show(p, error)) return false;
        engine::Log::Info("notify: shown " + std::to_string(p.notification.id) + " \"" + p.notification.title +
                          "\" (due " + p.due.ToIso() + ")");
        return true;
    }

private:
    engine::NotificationDisplay& desktop;
};

}  // namespace

int RunNotifyTool(int argc, char** argv) {
    std::string dataDir;
    std::optional<engine::DateTime> now;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--data-dir" && arg != "--now") return Fail("unknown option '" + arg + "'");
        if (i + 1 >= argc) return Fail("option " + arg + " needs a value");
        // The step past the value keeps the loop from reading it as the next option.
        const std::string value = argv[++i];
        if (arg == "--data-dir") {
            if (value.empty()) return Fail("--data-dir: empty folder name");
            dataDir = value;
        } else {
            now = engine::DateTime::ParseIso(value);
            // An unreadable time ends the run here; otherwise the empty optional would fall back
            // to the wall clock below.
            if (!now) return Fail("--now: want YYYY-MM-DDTHH:MM:SS, got '" + value + "'");
        }
    }

    // The same folder the game uses for the same options.
    engine::DesktopDeviceDef deviceDef;
    deviceDef.dataDir = dataDir;
    const std::string folder = engine::MakeDesktopDevice(deviceDef)->PersistentDataPath();

    engine::FreedesktopNotificationDef displayDef;
    displayDef.iconFolder = folder;
    auto desktop = engine::MakeFreedesktopNotificationDisplay(displayDef);
    // The wrapper keeps a reference, so the desktop display must outlive it; being declared later,
    // the wrapper is destroyed first.
    LoggingDisplay display(*desktop);
    const auto delivery =
        engine::DeliverDueNotifications(folder, now.value_or(engine::WallClock::Now()), display);
    // Kept notifications give a warning only, and the exit status stays 0.
    if (delivery.kept > 0)
        engine::Log::Warning("notify: cannot reach the desktop's notification service (" + delivery.error + "); " +
                             std::to_string(delivery.kept) + " due notification(s) kept for the next try");
    return 0;
}
