#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/Math.h"

namespace engine {

/// The small icons the scheduler offers.
enum class NotificationIcon { Clock };

/// One local notification as the game asks for it. The presentation fields
/// default to the one presentation every notification of the game uses.
struct LocalNotification {
    int id = 0;                     ///< a new one replaces a pending one with the same id
    std::int64_t delaySeconds = 0;  ///< from the moment of scheduling; below 0 counts as 0
    std::string title;
    std::string message;
    std::string ticker = "Ticker";  ///< the status-bar text of devices that show one
    bool sound = true;
    bool vibration = true;
    bool light = true;
    NotificationIcon smallIcon = NotificationIcon::Clock;
    Color smallIconColor{0, 0.5f, 0, 1};
    std::string largeIcon = "app_icon";  ///< the app's picture resource of that name
    bool operator==(const LocalNotification&) const = default;
};

/// A scheduled notification waiting for its time, on the local wall clock.
struct PendingNotification {
    LocalNotification notification;
    DateTime scheduledAt;
    DateTime due;
    bool operator==(const PendingNotification&) const = default;
};

/// Schedules notifications that the device shows after their delay, also
/// when the game is not running. Due times follow the local wall clock
/// (`WallClock::Now()`), so a run with a moved clock schedules from there.
class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    /// Replaces any pending notification with this id.
    virtual void Schedule(const LocalNotification& n) = 0;
    virtual void Cancel(int id) = 0;
    virtual void CancelAll() = 0;
    /// What is waiting, in the order scheduled.
    virtual std::vector<PendingNotification> Pending() const = 0;
};

/// Test double: keeps the pending notifications in memory, with the same
/// replace and cancel rules as the desktop scheduler, and counts the cancels.
class RecordingNotificationScheduler : public NotificationScheduler {
public:
    std::vector<PendingNotification> pending;
    std::vector<int> cancelled;  ///< ids passed to Cancel, in order
    int cancelAlls = 0;

    void Schedule(const LocalNotification& n) override;
    void Cancel(int id) override;
    void CancelAll() override;
    std::vector<PendingNotification> Pending() const override { return pending; }
};

/// The desktop scheduler: pending notifications live in
/// <dataDir>/notifications.json (rewritten whole, temporary file then rename)
/// so that they outlive the game, and `tunnel-street notify` shows the due
/// ones. Every call reads the file afresh under a lock shared with that
/// command, so neither loses the other's changes.
std::unique_ptr<NotificationScheduler> MakeDesktopNotificationScheduler(const std::string& dataDir);

/// Shows one notification on the desktop now.
class NotificationDisplay {
public:
    virtual ~NotificationDisplay() = default;
    /// False, with the reason in `error`, when it could not be shown (for
    /// example when no notification service is running).
    virtual bool Show(const PendingNotification& n, std::string& error) = 0;
};

/// What one delivery did.
struct NotificationDelivery {
    int shown = 0;
    int kept = 0;       ///< due but not shown; they wait for the next delivery
    int waiting = 0;    ///< not due yet
    std::string error;  ///< why the kept ones were not shown; empty when none was kept
};

/// Shows the notifications of <dataDir>/notifications.json that are due at
/// `now`, oldest first, and forgets each one shown. The first one that
/// cannot be shown stops the delivery; it and the rest stay for the next.
/// A notification rescheduled while it was being shown is kept as
/// rescheduled.
NotificationDelivery DeliverDueNotifications(const std::string& dataDir, DateTime now, NotificationDisplay& display);

/// The name of an icon kind in the notifications file ("clock").
std::string NotificationIconName(NotificationIcon icon);
/// One pending notification as the notifications file and state dumps hold it.
nlohmann::json ToJson(const PendingNotification& p);

namespace Platform {
/// The scheduler in use; a RecordingNotificationScheduler until one is installed.
NotificationScheduler& notifications();
/// Installs a scheduler (null: a new recording one) and returns the previous one.
std::unique_ptr<NotificationScheduler> SetNotificationScheduler(std::unique_ptr<NotificationScheduler> s);
}  // namespace Platform

}  // namespace engine
