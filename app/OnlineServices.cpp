#include "app/OnlineServices.h"

#include <memory>

#include "services/CloudService.h"
#include "services/DeploymentSettings.h"
#include "services/LocalAccounts.h"
#include "services/LocalCloudService.h"
#include "services/LocalSignInService.h"
#include "services/PictureRequest.h"
#include "services/SignInService.h"

namespace OnlineServices {

std::string LocalBucketFolder(const std::string& dataDir) {
    std::string folder = DeploymentSettings::GetString("localBucketFolder");
    // The data folder belongs to the player's own user, so every local
    // profile of that user shares it without any set-up; a folder for all
    // users of the machine is a setting away.
    return folder.empty() ? dataDir + "/local-bucket" : folder;
}

Installed Install(const std::string& dataDir) {
    Installed installed;
    // The boot has installed the networked services when the settings name
    // a provider (app/NetworkedServices); the local ones stand in otherwise.
    if (SignInService::Current() && CloudService::Current()) {
        installed.mode = Mode::Networked;
        installed.bucketAddress = DeploymentSettings::GetString("myStorageBucket");
        return installed;
    }
    auto tokens = std::make_shared<LocalTokenIssuer>();
    installed.mode = Mode::Local;
    installed.bucketFolder = LocalBucketFolder(dataDir);
    installed.bucketAddress = kLocalBucketAddress;
    SignInService::Install(std::make_shared<LocalSignInService>(dataDir + "/localProfile.json", tokens));
    CloudService::Install(std::make_shared<LocalCloudService>(installed.bucketFolder, tokens));
    PictureRequest::Install(std::make_shared<LocalPictureRequest>());
    return installed;
}

void Remove() {
    SignInService::Install(nullptr);
    CloudService::Install(nullptr);
    PictureRequest::Install(nullptr);
}

}  // namespace OnlineServices
