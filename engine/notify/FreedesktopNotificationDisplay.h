#pragma once
#include <memory>
#include <string>

#include "engine/Notifications.h"

namespace engine {

/// Settings of the desktop's notification display.
struct FreedesktopNotificationDef {
    std::string appName = "Tunnel Street";  ///< the sender the desktop names
    /// Folder searched for the large icon as <largeIcon>.png; empty: none.
    std::string iconFolder;
};

/// Shows notifications through the freedesktop notification service of the
/// user's session (org.freedesktop.Notifications on the session bus). A show
/// fails, with the service's reason, when no such service is running.
std::unique_ptr<NotificationDisplay> MakeFreedesktopNotificationDisplay(const FreedesktopNotificationDef& def);

}  // namespace engine
