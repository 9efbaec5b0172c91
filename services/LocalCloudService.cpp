/*
 * Puts a sign-in gate in front of a folder-backed object store. Authentication checks a token with
 * the shared LocalTokenIssuer and remembers the user; SignedInStorage asks it for the current user
 * at each transfer, then either fails the task at once or passes the call to the LocalFolderStore.
 * The remembered user has no lock, so sign-in, sign-out and the start of transfers belong on one
 * thread.
 */
#include "services/LocalCloudService.h"

#include "engine/Log.h"
#include "engine/Platform.h"
#include "services/LocalAccounts.h"

class LocalCloudService::Authentication : public CloudAuth {
public:
    explicit Authentication(std::shared_ptr<LocalTokenIssuer> tokens) : tokens_(std::move(tokens)) {}

    CloudTaskPtr<CloudUser> SignInWithIdToken(const std::string& idToken) override {
        auto task = NewCloudTask<CloudUser>();
        // A null issuer verifies nothing, so each sign-in then fails as Unauthorised.
        std::optional<CloudUser> user = tokens_ ? tokens_->Verify(idToken) : std::nullopt;
        if (!user) {
            // A failed attempt also ends the session that was open before it.
            user_.reset();
            task->SetFailed(CloudError::Unauthorised, "the identity token was not issued by this machine's sign-in");
            return task;
        }
        // Set before the task completes, so whoever sees the success already finds CurrentUser()
        // filled.
        user_ = *user;
        task->SetResult(*user);
        return task;
    }
    void SignOut() override { user_.reset(); }
    // Points into the member itself, so do not keep it across a sign-out or another sign-in.
    const CloudUser* CurrentUser() const override { return user_ ? &*user_ : nullptr; }

private:
    std::shared_ptr<LocalTokenIssuer> tokens_;
    std::optional<CloudUser> user_;
};

class LocalCloudService::SignedInStorage : public CloudStorage {
public:
    SignedInStorage(LocalFolderStore& store, const CloudAuth& auth) : store_(store), auth_(auth) {}

    CloudTaskPtr<StoredObject> Download(const StorageReference& ref, std::size_t maxBytes,
                                        CancellationToken cancel) override {
        // Checked only when the transfer starts; one already queued goes on after a sign-out.
        if (!auth_.CurrentUser()) return Refused<StoredObject>();
        return store_.Download(ref, maxBytes, std::move(cancel));
    }
    CloudTaskPtr<UploadResult> Upload(const StorageReference& ref, UploadRequest request,
                                      std::function<void(TransferProgress)> progress,
                                      CancellationToken cancel) override {
        if (!auth_.CurrentUser()) return Refused<UploadResult>();
        return store_.Upload(ref, std::move(request), std::move(progress), std::move(cancel));
    }

private:
    template <class T>
    static CloudTaskPtr<T> Refused() {
        auto task = NewCloudTask<T>();
        task->SetFailed(CloudError::Unauthorised, "not signed in to the cloud");
        return task;
    }
    LocalFolderStore& store_;
    const CloudAuth& auth_;
};

// Members are initialised in the order the class declares them, and each later one here uses an
// earlier one. Destruction runs in reverse, so storage_ goes before the store and the
// authentication it refers to. Keep that order in the class.
LocalCloudService::LocalCloudService(std::string bucketFolder, std::shared_ptr<LocalTokenIssuer> tokens)
    : tokens_(std::move(tokens)),
      store_(std::move(bucketFolder)),
      auth_(std::make_unique<Authentication>(tokens_)),
      storage_(std::make_unique<SignedInStorage>(store_, *auth_)) {}

// Defined here because the unique_ptr members need the complete nested classes to delete them.
LocalCloudService::~LocalCloudService() = default;

// An unusable folder still gives a succeeded task, holding UnavailablePermission, so callers must
// read the result and not just Succeeded().
CloudTaskPtr<DependencyStatus> LocalCloudService::CheckAndFixDependencies() {
    auto task = NewCloudTask<DependencyStatus>();
    std::string problem = store_.folder().empty() ? "no bucket folder is set"
                                                  : engine::Platform::PrepareWritableFolder(store_.folder());
    if (problem.empty()) {
        task->SetResult(DependencyStatus::Available);
    } else {
        // The status is the answer; the reason only the log can tell.
        engine::Log::Error("The local bucket folder cannot be used: " + problem);
        task->SetResult(DependencyStatus::UnavailablePermission);
    }
    return task;
}

CloudAuth& LocalCloudService::Auth() { return *auth_; }
CloudStorage& LocalCloudService::Storage() { return *storage_; }
