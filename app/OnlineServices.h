#pragma once
#include <string>

/// The choice of the online services' implementations for a run: the
/// networked ones when their settings are present, otherwise the local ones
/// (the local profile form, the bucket folder on this machine, the generated
/// avatars), which need nothing from outside.
namespace OnlineServices {

enum class Mode { Local, Networked };

/// What was installed.
struct Installed {
    Mode mode = Mode::Local;
    /// The registry folder's address for FirebaseManager::myStorageBucket.
    std::string bucketAddress;
    /// Local mode: the bucket folder.
    std::string bucketFolder;
};

/// The registry folder's address in the local mode.
inline constexpr const char* kLocalBucketAddress = "local://tunnel-street/users";

/// The networked services when they are installed already (the boot
/// installs them first when the settings name a provider); otherwise
/// installs the local sign-in service, cloud service and picture request for
/// the data folder `dataDir`.
Installed Install(const std::string& dataDir);
/// Removes the local ones (joins the local store's worker).
void Remove();

/// The local bucket folder: the setting "localBucketFolder", or
/// "local-bucket" in the data folder when it is empty.
std::string LocalBucketFolder(const std::string& dataDir);

}  // namespace OnlineServices
