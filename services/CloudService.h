#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/CloudTask.h"

/// The cloud service: a dependency check, authentication with the sign-in
/// service's identity token, and file storage. The run installs one
/// implementation (the local folder store, or the networked store);
/// FirebaseManager is its only user.
///
/// Threads: every call is made on the main thread and returns at once; the
/// returned task completes later on any thread (services/CloudTask.h).
/// Progress callbacks run on the service's thread; they must only copy
/// numbers (the game logs them from there, which the log allows).

/// Outcome of the dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

/// The account signed in to the cloud.
struct CloudUser {
    std::string userId;  ///< the provider's stable subject identifier
    std::string email;
    std::string displayName;
};

/// Cloud authentication.
///
/// SignInWithIdToken outcomes: Succeeded with the user; Cancelled (superseded
/// by a sign-out); Failed with Unauthorised (token refused: bad signature,
/// issuer, audience or expired), Transport / Timeout, BadResponse.
class CloudAuth {
public:
    virtual ~CloudAuth() = default;
    virtual CloudTaskPtr<CloudUser> SignInWithIdToken(const std::string& idToken) = 0;
    /// Forgets the token; later transfers fail with Unauthorised.
    virtual void SignOut() = 0;
    /// The signed-in user; null when none.
    virtual const CloudUser* CurrentUser() const = 0;
};

/// Where an object lies: an address in the store's URL form,
/// "scheme://bucket/folder/name". Children are joined with "/".
struct StorageReference {
    std::string url;

    StorageReference Child(const std::string& name) const;
    /// The part after "scheme://bucket", starting with "/" ("/users/users.txt").
    std::string Path() const;
    /// The last segment ("users.txt").
    std::string Name() const;
    bool operator==(const StorageReference&) const = default;
};

/// A downloaded object. A missing object is a success with found false,
/// never a failure, so that a caller can tell "not there yet" from an error.
struct StoredObject {
    bool found = false;
    std::string content;      ///< the whole body
    std::string version;      ///< an opaque version tag (strong ETag); empty when not found
    std::string contentType;  ///< as stored; empty when unknown
};

/// What an upload writes and on which condition.
struct UploadRequest {
    std::string content;
    std::string contentType;  ///< stored with the object, e.g. "text/plain"
    enum class Condition {
        None,         ///< replace whatever is there
        IfMatch,      ///< only when the stored version equals `version`
        IfNoneMatch,  ///< only when no object exists (create)
    } condition = Condition::None;
    std::string version;  ///< for IfMatch
};

/// A finished upload.
struct UploadResult {
    std::string version;  ///< the version tag of what was written
};

/// Bytes sent so far and the total, for progress reports.
struct TransferProgress {
    std::int64_t bytesTransferred = 0;
    std::int64_t totalByteCount = 0;
};

/// File storage.
///
/// Download outcomes: Succeeded (found or not found); Cancelled (the token
/// was cancelled); Failed with TooLarge (the body passes `maxBytes`: nothing
/// of it is kept), Unauthorised, Transport / Timeout (including a body cut
/// short), BadResponse (any other answer, a 5xx).
///
/// Upload outcomes: Succeeded with the new version; Cancelled; Failed with
/// Conflict (the condition did not hold: the object changed, or exists when
/// creating; nothing was written), Unauthorised, Transport / Timeout,
/// BadResponse. A failed upload leaves the stored object as it was.
class CloudStorage {
public:
    virtual ~CloudStorage() = default;
    /// The reference for an address in the store's URL form. An address that
    /// the store cannot serve still gives a reference; transfers with it fail
    /// with NotFound or Unavailable.
    virtual StorageReference GetReferenceFromUrl(const std::string& url) const { return StorageReference{url}; }
    virtual CloudTaskPtr<StoredObject> Download(const StorageReference& ref, std::size_t maxBytes,
                                                CancellationToken cancel) = 0;
    /// `progress` (may be empty) runs on the service's thread with rising
    /// counts, the last one equal to the total when the upload succeeds.
    virtual CloudTaskPtr<UploadResult> Upload(const StorageReference& ref, UploadRequest request,
                                              std::function<void(TransferProgress)> progress,
                                              CancellationToken cancel) = 0;
};

/// The cloud service of the run.
class CloudService {
public:
    virtual ~CloudService() = default;
    /// Checks that the service can work here (settings present, libraries
    /// usable). Succeeds with a status; Available means Auth() and Storage()
    /// may be used.
    virtual CloudTaskPtr<DependencyStatus> CheckAndFixDependencies() = 0;
    /// The default instances; valid as long as the service.
    virtual CloudAuth& Auth() = 0;
    virtual CloudStorage& Storage() = 0;

    /// The service of this run; null when none is installed.
    static std::shared_ptr<CloudService> Current();
    /// Installs a service (null: none) and returns the previous one.
    static std::shared_ptr<CloudService> Install(std::shared_ptr<CloudService> service);
};
