/*
 * Sets the notification scheduler and the share sheet on engine::Platform for a run, either the
 * desktop's or recording ones, and publishes their state. Both ways of installing first forget the
 * texts shared earlier, so each run starts with an empty list. Remove undoes the publishing and
 * resets both services.
 */
#include "app/PlatformServices.h"

#include "engine/Notifications.h"
#include "engine/Platform.h"
#include "engine/ShareSheet.h"
#include "engine/Values.h"
#include "engine/render/ClipboardShareSheet.h"

namespace PlatformServices {
namespace {

void Publish() {
    // The function reads the services through engine::Platform each time it is called, so it holds
    // no pointer to a scheduler that may be replaced.
    engine::Values::Publish("platform", [] {
        nlohmann::json pending = nlohmann::json::array();
        for (const auto& p : engine::Platform::notifications().Pending()) pending.push_back(engine::ToJson(p));
        return nlohmann::json{{"notifications", pending}, {"shared", engine::Platform::SharedTexts()}};
    });
}

}  // namespace

void InstallDesktop(bool headless) {
    engine::Platform::ForgetSharedTexts();
    engine::Platform::SetNotificationScheduler(
        engine::MakeDesktopNotificationScheduler(engine::Platform::PersistentDataPath()));
    if (headless)
        engine::Platform::SetShareSheet(std::make_unique<engine::RecordingShareSheet>());
    else
        engine::Platform::SetShareSheet(engine::MakeClipboardShareSheet());
    Publish();
}

PlatformRecorders InstallRecording() {
    engine::Platform::ForgetSharedTexts();
    PlatformRecorders recorders;
    auto notifications = std::make_unique<engine::RecordingNotificationScheduler>();
    auto shares = std::make_unique<engine::RecordingShareSheet>();
    // The plain pointers must be taken before the moves below, which leave the unique pointers
    // null. Platform owns the doubles from then on.
    recorders.notifications = notifications.get();
    recorders.shares = shares.get();
    engine::Platform::SetNotificationScheduler(std::move(notifications));
    engine::Platform::SetShareSheet(std::move(shares));
    Publish();
    return recorders;
}

void Remove() {
    engine::Values::Unpublish("platform");
    engine::Platform::SetShareSheet(nullptr);
    engine::Platform::SetNotificationScheduler(nullptr);
    engine::Platform::ForgetSharedTexts();
}

}  // namespace PlatformServices
