#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Texture.h"
#include "services/CloudService.h"
#include "services/SignInService.h"

class PictureRequest;

namespace Tolvar {

struct UsersData;

/// The one controller of the player's online account, alive for the whole
/// run: prepares the sign-in and cloud services, signs in (interactively
/// from the login screen, silently at start when the player was signed in),
/// signs in to the cloud with the identity token and keeps the player's
/// entry in the shared registry ("users.txt") up to date, keeps the name,
/// address and picture for the profile screen, and signs out. It talks to
/// the services only through their interfaces (services/), and every
/// completion handler runs on the main thread.
///
/// The registry is shared by every player, so a synchronisation never
/// replaces it blindly: synchronisations of this process run one after
/// another; every upload is conditional on the version downloaded (or on
/// there being none); on a conflict it downloads again, makes its one change
/// again and retries, a few times with a growing pause. A missing registry
/// is an empty one that the synchronisation creates. The login screen's
/// stand-alone upload merges the local copy into the downloaded registry
/// the same way. E-mail addresses in the log are masked; tokens are never
/// logged.
class FirebaseManager : public engine::Component {
public:
    static inline engine::Ref<FirebaseManager> Instance;

    /// Given to every cloud transfer; a fresh one after each waited task.
    std::shared_ptr<CancellationTokenSource> cancellationTokenSource = std::make_shared<CancellationTokenSource>();
    /// The client identifier the identity tokens are issued for (a setting).
    std::string webClientId;
    SignInConfiguration configuration;
    /// The cloud's default instances; null until the dependency check succeeds.
    CloudAuth* auth = nullptr;
    CloudStorage* storage = nullptr;
    /// The registry folder's address in the store's URL form (a setting).
    std::string myStorageBucket;
    static constexpr const char* localFilename = "users.txt";
    static inline const std::string UriFileScheme = std::string("file") + "://";

    /// The account of the last successful sign-in.
    std::string EmailId;
    std::string DisplayName;
    /// The identity token of the last sign-in: a secret, never logged.
    std::string RequestToken;
    /// The account's picture address; empty when it has none.
    std::string ProfileURL;
    /// The picture cached in memory; null until first loaded.
    engine::TexturePtr profileSprite;

    /// The services used; when not set before the first frame, the
    /// installed ones (SignInService::Current() and so on).
    std::shared_ptr<SignInService> signInService;
    std::shared_ptr<CloudService> cloudService;
    std::shared_ptr<PictureRequest> pictureRequest;

    /// Bounds on what a download may bring.
    static constexpr std::size_t kMaxRegistryBytes = 16u << 20;
    static constexpr std::size_t kMaxPictureBytes = 4u << 20;
    /// Uploads tried per synchronisation before it gives up on conflicts.
    static constexpr int kMaxUploadAttempts = 5;

    /// A new persistent object carrying the run's controller. The services
    /// may be given (tests); otherwise the installed ones are used.
    static FirebaseManager* Create(std::shared_ptr<SignInService> signIn = nullptr,
                                   std::shared_ptr<CloudService> cloud = nullptr,
                                   std::shared_ptr<PictureRequest> picture = nullptr);

    // --- Sign-in ---
    void SetupGoogleCredentials();
    void CheckAndFixDependencies();
    void SignInWithGoogle();
    void SignInSilentlyWithGoogle();
    void OnGoogleSignInAuthenticationFinished(const CloudTaskPtr<SignInAccount>& task);
    void SignInWithFirebase(const std::string& idToken);
    void GoogleAuthentication_OnSuccess();
    void GoogleAuthentication_OnError();
    bool Initialized() const { return auth && storage; }
    /// The login button's entry point.
    void OnSignInWithGoogle() { SignInWithGoogle(); }
    /// An interactive sign-in is waiting for the player (its form or browser).
    bool IsSigningIn() const;
    void GetProfileSprite(std::function<void(engine::TexturePtr)> action);
    engine::Routine DownloadProfile(std::function<void(engine::TexturePtr)> action);
    /// Preference "displayname", or "Guest" when absent.
    std::string GetUserName() const;
    void Logout();
    void LoadStartScene();

    // --- Registry ---
    StorageReference GetStorageReference() const;
    std::string GetURIFilePath(const std::string& filename) const;
    std::string GetAbsoluteFilePath(const std::string& filename) const;
    engine::Routine DownLoadFile();
    bool AddNewUser();
    bool UpdateUserHighScore();
    engine::Routine UploadFile();
    /// The metadata of an upload: content type "text/plain".
    std::string GetMetadta() const { return "text/plain"; }
    void DisplayUploadState(TransferProgress uploadState) const;
    void UpdateHighScore();
    void DownloadFileFromFirebase();
    void UploadFileToFirebase();

    /// Synchronisations started and not yet ended (running or waiting for
    /// their turn); for tests and dumps.
    int PendingSynchronisations() const { return pendingSyncs_; }
    /// The local copy's path.
    std::string LocalCopyPath() const;

    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartUp();
    /// One synchronisation: download, one change, conditional upload, again
    /// on a conflict. `standAlone`: the login screen's upload, which merges
    /// the local copy into the registry instead of making the account's change.
    engine::Routine Synchronise(bool standAlone);
    /// Uploads the local copy on the condition given; the outcome in `result`.
    enum class UploadOutcome { Success, Conflict, Failed };
    engine::Routine UploadLocalCopy(UploadRequest::Condition condition, std::string version, UploadOutcome* result);
    /// Reads the local copy as a registry; none (logged) when unreadable.
    std::optional<UsersData> ReadLocalCopy();
    bool WriteLocalCopy(const std::string& text);
    CancellationToken Token() const { return cancellationTokenSource->Token(); }

    bool duplicate_ = false;
    bool syncBusy_ = false;
    int pendingSyncs_ = 0;
    bool registryUnreadable_ = false;
    CloudTaskPtr<SignInAccount> interactive_;
    std::string profileSpriteUrl_;  // the address profileSprite came from
};

}  // namespace Tolvar
