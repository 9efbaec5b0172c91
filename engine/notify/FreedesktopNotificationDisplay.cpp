#include "engine/notify/FreedesktopNotificationDisplay.h"

#include <libnotify/notify.h>

#include <filesystem>

namespace engine {
namespace {

/// The themed icon of each small icon kind (freedesktop icon naming).
const char* ThemedIconName(NotificationIcon icon) {
    switch (icon) {
        case NotificationIcon::Clock: return "appointment-soon";
    }
    return "appointment-soon";
}

class FreedesktopNotificationDisplay : public NotificationDisplay {
public:
    explicit FreedesktopNotificationDisplay(const FreedesktopNotificationDef& def) : def(def) {
        // The library's own warnings would repeat, on stderr, the failure
        // that Show reports to its caller.
        logHandler = g_log_set_handler("libnotify", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                                       [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        notify_init(def.appName.c_str());
    }
    ~FreedesktopNotificationDisplay() override {
        notify_uninit();
        g_log_remove_handler("libnotify", logHandler);
    }

    bool Show(const PendingNotification& p, std::string& error) override {
        const LocalNotification& n = p.notification;
        std::string body = n.message;
        if (ServerTakesMarkup()) {
            gchar* escaped = g_markup_escape_text(body.c_str(), -1);
            body = escaped;
            g_free(escaped);
        }
        NotifyNotification* shown = notify_notification_new(n.title.c_str(), body.c_str(), ThemedIconName(n.smallIcon));
        notify_notification_set_app_name(shown, def.appName.c_str());
        // The desktop has no ticker line, vibration, notification light or
        // icon tint; sound and the large picture have hints of their own.
        if (n.sound)
            notify_notification_set_hint(shown, "sound-name", g_variant_new_string("message-new-instant"));
        else
            notify_notification_set_hint(shown, "suppress-sound", g_variant_new_boolean(TRUE));
        if (std::string image = LargeIconFile(n.largeIcon); !image.empty())
            notify_notification_set_hint(shown, "image-path", g_variant_new_string(image.c_str()));

        GError* failure = nullptr;
        const bool ok = notify_notification_show(shown, &failure);
        if (!ok) error = failure && failure->message ? failure->message : "the notification service refused it";
        if (failure) g_error_free(failure);
        g_object_unref(shown);
        return ok;
    }

private:
    /// Asked once: whether the service reads markup in the body, so that a
    /// '&' or '<' of a message is shown as written.
    bool ServerTakesMarkup() {
        if (markupKnown) return markup;
        markupKnown = true;
        GList* caps = notify_get_server_caps();
        for (GList* c = caps; c; c = c->next)
            if (c->data && std::string(static_cast<const char*>(c->data)) == "body-markup") markup = true;
        g_list_free_full(caps, g_free);
        return markup;
    }

    std::string LargeIconFile(const std::string& name) const {
        if (def.iconFolder.empty() || name.empty() || name.find('/') != std::string::npos) return {};
        std::error_code ec;
        auto path = std::filesystem::absolute(std::filesystem::path(def.iconFolder) / (name + ".png"), ec);
        if (ec || !std::filesystem::is_regular_file(path, ec)) return {};
        return path.string();
    }

    FreedesktopNotificationDef def;
    guint logHandler = 0;
    bool markupKnown = false;
    bool markup = false;
};

}  // namespace

std::unique_ptr<NotificationDisplay> MakeFreedesktopNotificationDisplay(const FreedesktopNotificationDef& def) {
    return std::make_unique<FreedesktopNotificationDisplay>(def);
}

}  // namespace engine
