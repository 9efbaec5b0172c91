#pragma once
#include <memory>
#include <optional>
#include <string>

#include "services/CloudService.h"
#include "services/LocalFolderStore.h"

class LocalTokenIssuer;

/// The cloud service of the local mode: the dependency check makes sure the
/// bucket folder can be written, the authentication accepts the identity
/// tokens that the local sign-in issued (and nothing else), and the storage
/// is the bucket folder (LocalFolderStore), open only to a signed-in user,
/// as the networked store is only to a valid token.
class LocalCloudService : public CloudService {
public:
    LocalCloudService(std::string bucketFolder, std::shared_ptr<LocalTokenIssuer> tokens);
    ~LocalCloudService() override;

    CloudTaskPtr<DependencyStatus> CheckAndFixDependencies() override;
    CloudAuth& Auth() override;
    CloudStorage& Storage() override;

    const std::string& bucketFolder() const { return store_.folder(); }

private:
    class Authentication;
    class SignedInStorage;
    std::shared_ptr<LocalTokenIssuer> tokens_;
    LocalFolderStore store_;
    std::unique_ptr<Authentication> auth_;
    std::unique_ptr<SignedInStorage> storage_;
};
