#include "app/PlatformServices.h"

#include "engine/Notifications.h"
#include "engine/Platform.h"
#include "engine/ShareSheet.h"
#include "engine/Values.h"
#include "engine/render/ClipboardShareSheet.h"

namespace PlatformServices {

void Install(bool headless) {
    engine::Platform::SetNotificationScheduler(
        engine::MakeDesktopNotificationScheduler(engine::Platform::PersistentDataPath()));
    if (headless)
        engine::Platform::SetShareSheet(std::make_unique<engine::RecordingShareSheet>());
    else
        engine::Platform::SetShareSheet(engine::MakeClipboardShareSheet());
    engine::Values::Publish("platform", [] {
        nlohmann::json pending = nlohmann::json::array();
        for (const auto& p : engine::Platform::notifications().Pending()) pending.push_back(engine::ToJson(p));
        return nlohmann::json{{"notifications", pending}, {"shared", engine::Platform::SharedTexts()}};
    });
}

void Remove() {
    engine::Values::Unpublish("platform");
    engine::Platform::SetShareSheet(nullptr);
    engine::Platform::SetNotificationScheduler(nullptr);
}

}  // namespace PlatformServices
