/*
 * Builds one settings object from the deployment and hands it to three factories, whose products
 * replace the sign-in, cloud and picture services. The flag gInstalled records that this happened,
 * so Remove clears the services only after a networked installation and leaves others in place.
 */
#include "app/NetworkedServices.h"

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Platform.h"
#include "services/net/NetServices.h"

namespace NetworkedServices {

namespace {
bool gInstalled = false;
}

bool InstallIfConfigured(std::string& error) {
    net::NetSettings settings;
    if (!net::NetSettingsFromDeployment(settings, error)) return false;
    // True with a filled error means that networking was asked for but its settings cannot be
    // used; a caller must look at the error before it counts on the services.
    if (!error.empty()) return true;
    settings.dataFolder = engine::Platform::PersistentDataPath();
    settings.deviceId = engine::Platform::DeviceUniqueIdentifier();
    // The login page opens in the system browser, from the main thread as
    // every platform call.
    settings.openBrowser = [](const std::string& url) {
        engine::MainThread::Post([url] { engine::Platform::OpenURL(url); });
    };
    SignInService::Install(net::MakeNetSignInService(settings));
    CloudService::Install(net::MakeNetCloudService(settings));
    PictureRequest::Install(net::MakeNetPictureRequest(settings));
    gInstalled = true;
    engine::Log::Info("online: networked services, provider " + settings.issuer + ", registry " + settings.bucket);
    return true;
}

void Remove() {
    if (!gInstalled) return;
    SignInService::Install(nullptr);
    CloudService::Install(nullptr);
    PictureRequest::Install(nullptr);
    gInstalled = false;
}

}  // namespace NetworkedServices
