#pragma once
#include <functional>
#include <memory>
#include <string>

#include "services/CloudService.h"
#include "services/PictureRequest.h"
#include "services/SignInService.h"

/// The networked implementations of the online services: the account at an
/// OpenID Connect provider (the system browser, a loopback redirect, PKCE;
/// silent sign-in with the refresh token), the registry in a storage bucket
/// over HTTPS with the ID token as the bearer, and pictures fetched over
/// HTTPS. Chosen by the deployment settings (see `NetSettings`).
namespace net {

/// What the networked services need to know of the deployment.
struct NetSettings {
    std::string issuer;    ///< setting "oidcIssuer": the provider's https address
    std::string clientId;  ///< setting "webClientId": the game's client at the provider
    std::string bucket;    ///< setting "myStorageBucket": https address of the registry's folder
    std::string caFile;    ///< setting "tlsCaFile": certificate authorities to trust instead of the system's
    std::string dataFolder;  ///< where the encrypted refresh token goes when no keyring runs
    std::string deviceId;    ///< binds that file to this machine
    bool tryKeyring = true;
    /// Opens the provider's login page in the system browser; called on a
    /// service thread (the app posts it to the main thread).
    std::function<void(const std::string&)> openBrowser;
    double browserTimeoutSeconds = 300;
    double transferTimeoutSeconds = 20;
};

/// The settings from the loaded deployment settings, when the networked mode
/// is asked for: true when "oidcIssuer" is set. Then `error` is empty when
/// everything it needs is there and well formed, else it says what is not.
bool NetSettingsFromDeployment(NetSettings& settings, std::string& error);

std::shared_ptr<SignInService> MakeNetSignInService(const NetSettings& settings);
std::shared_ptr<CloudService> MakeNetCloudService(const NetSettings& settings);
std::shared_ptr<PictureRequest> MakeNetPictureRequest(const NetSettings& settings);

}  // namespace net
