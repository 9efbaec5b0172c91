/*
 * Signs the player in, fetches the profile picture and keeps a shared registry of users and high
 * scores in step with cloud storage. Start picks the services and runs StartUp, which waits for
 * the dependency check to succeed; a finished sign-in fills the account fields, signs in to the
 * cloud and starts a synchronisation. Synchronise downloads the registry, changes the local file
 * and uploads it on condition that the stored one has not changed, starting over on a conflict.
 * The "signin" preference records the result and decides whether the next start signs in silently.
 */
#include "online/FirebaseManager.h"

#include <cmath>
#include <filesystem>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/render/Png.h"
#include "game/GameConstants.h"
#include "online/UsersData.h"
#include "online/WaitForTaskCompletion.h"
#include "services/DeploymentSettings.h"
#include "services/LocalAccounts.h"
#include "services/PictureRequest.h"

namespace Tolvar {

namespace {

// Set to 1 when the account is found in the registry or an upload succeeds, and to 0 when a
// sign-in, the dependency check or a synchronising download fails and at logout. StartUp signs in
// silently only when it is 1.
void SetSignin(int value) { engine::Prefs::SetInt(PrefKeys::signin, value); }

// Percent-encodes what would change the meaning of a file URI's path ('%',
// '?', '#', spaces and control bytes), so that GetAbsoluteFilePath gives the
// folder back whatever its name; a plain path is left as it is.
std::string EncodeUriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned, so those of 0x80 and above, as in UTF-8 names, compare as
    // large values and pass through unchanged. A space, 0x20, becomes '%', then hex[2] and hex[0]:
    // "%20".
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c == 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string FailureMessage(const CloudTaskBase& task) {
    return task.IsCanceled() ? std::string() : task.Failure().message;
}

// A routine's claim on the one synchronisation slot of the process.
struct SyncTurn {
    // The destructor releases both, at every co_return and also when the routine is destroyed half
    // way. busy stays null until the slot is really taken, so a routine that ends while still
    // waiting does not free the slot of the one running.
    bool* busy = nullptr;
    int* pending = nullptr;
    ~SyncTurn() {
        if (busy) *busy = false;
        if (pending) --*pending;
    }
};

}  // namespace

FirebaseManager* FirebaseManager::Create(std::shared_ptr<SignInService> signIn, std::shared_ptr<CloudService> cloud,
                                         std::shared_ptr<PictureRequest> picture) {
    auto* obj = engine::GameObject::Create("FirebaseManager");
    auto* manager = obj->AddComponent<FirebaseManager>();
    if (signIn) manager->signInService = std::move(signIn);
    if (cloud) manager->cloudService = std::move(cloud);
    if (picture) manager->pictureRequest = std::move(picture);
    return manager;
}

void FirebaseManager::OnCreate() {
    if (!engine::KeepFirstInstance(Instance, this)) {
        duplicate_ = true;
        return;
    }
    // A value set beforehand wins over the settings file.
    if (webClientId.empty()) webClientId = DeploymentSettings::GetString("webClientId");
    if (myStorageBucket.empty()) myStorageBucket = DeploymentSettings::GetString("myStorageBucket");
}

void FirebaseManager::Start() {
    if (duplicate_) return;
    if (!signInService) signInService = SignInService::Current();
    if (!cloudService) cloudService = CloudService::Current();
    if (!pictureRequest) pictureRequest = PictureRequest::Current();
    StartRoutine(StartUp());
}

void FirebaseManager::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

// --- Sign-in ---

engine::Routine FirebaseManager::StartUp() {
    SetupGoogleCredentials();
    CheckAndFixDependencies();
    // Never ends when the check failed: nothing of the cloud happens then.
    co_await engine::WaitUntil([this] { return Initialized(); });
    if (engine::Prefs::GetInt(PrefKeys::signin, 0) == 1) SignInSilentlyWithGoogle();
}

void FirebaseManager::SetupGoogleCredentials() {
    configuration = SignInConfiguration{};
    configuration.webClientId = webClientId;
    configuration.requestIdToken = true;
    configuration.requestProfile = true;
    configuration.requestEmail = true;
    if (signInService) signInService->Configure(configuration);
}

void FirebaseManager::CheckAndFixDependencies() {
    if (!cloudService) {
        SetSignin(0);
        engine::Log::Error("Could not resolve all cloud dependencies: no cloud service");
        return;
    }
    auto task = cloudService->CheckAndFixDependencies();
    // The completion may run after this manager is gone, so it holds an engine::Ref and checks it
    // rather than capturing this. The other completions below do the same.
    engine::Ref<FirebaseManager> self = this;
    task->OnCompleted([self, task] {
        FirebaseManager* m = self.get();
        if (!m) return;
        DependencyStatus status = task->Succeeded() ? task->Result() : DependencyStatus::UnavailableOther;
        if (status != DependencyStatus::Available) {
            SetSignin(0);
            engine::Log::Error(std::string("Could not resolve all cloud dependencies: ") + DependencyStatusName(status));
            return;
        }
        m->auth = &m->cloudService->Auth();
        m->storage = &m->cloudService->Storage();
    });
}

void FirebaseManager::SignInWithGoogle() {
    if (!signInService) {
        SetSignin(0);
        return;
    }
    signInService->Configure(configuration);
    auto task = signInService->SignIn();
    // Kept for IsSigningIn, which therefore reports only this sign-in; the silent one is not
    // stored.
    interactive_ = task;
    engine::Ref<FirebaseManager> self = this;
    task->OnCompleted([self, task] {
        if (auto* m = self.get()) m->OnGoogleSignInAuthenticationFinished(task);
    });
}

void FirebaseManager::SignInSilentlyWithGoogle() {
    if (!signInService) {
        SetSignin(0);
        return;
    }
    auto task = signInService->SignInSilently();
    engine::Ref<FirebaseManager> self = this;
    task->OnCompleted([self, task] {
        if (auto* m = self.get()) m->OnGoogleSignInAuthenticationFinished(task);
    });
}

bool FirebaseManager::IsSigningIn() const { return interactive_ && !interactive_->IsCompleted(); }

void FirebaseManager::OnGoogleSignInAuthenticationFinished(const CloudTaskPtr<SignInAccount>& task) {
    if (!task->Succeeded()) {
        SetSignin(0);
        return;
    }
    const SignInAccount& account = task->Result();
    EmailId = account.email;
    DisplayName = account.displayName;
    RequestToken = account.idToken;
    ProfileURL = account.pictureUrl;
    // The cached picture belongs to the address it came from: another
    // account's picture is not shown for this one.
    if (profileSprite && profileSpriteUrl_ != ProfileURL) profileSprite.reset();
    engine::Prefs::SetString(PrefKeys::displayname, DisplayName);
    // The account fields must be filled by now: the cloud sign-in uses the token, the
    // synchronisation it starts looks the user up by name and address, and DownloadProfile reads
    // ProfileURL. The download started here passes no callback and only fills the cache.
    if (Initialized()) SignInWithFirebase(RequestToken);
    StartRoutine(DownloadProfile(nullptr));
}

void FirebaseManager::SignInWithFirebase(const std::string& idToken) {
    if (!auth) return;
    auto task = auth->SignInWithIdToken(idToken);
    engine::Ref<FirebaseManager> self = this;
    task->OnCompleted([self, task] {
        FirebaseManager* m = self.get();
        if (!m) return;
        if (task->IsCanceled()) {
            SetSignin(0);
            engine::Log::Info("Signing in to the cloud was cancelled");
            return;
        }
        if (task->IsFaulted()) {
            SetSignin(0);
            engine::Log::Error("Sign In Error: " + task->Failure().message);
            return;
        }
        engine::Log::Info("Signed in to the cloud as " + MaskEmail(task->Result().email));
        m->StartRoutine(m->DownLoadFile());
        // StartUp signs in silently only with "signin" at 1, and then the current scene stays. At
        // 0, as on a first sign-in, the game moves on to the Start scene by way of Loading.
        if (engine::Prefs::GetInt(PrefKeys::signin, 0) == 0) {
            GameConstants::NextScene = "Start";
            engine::SceneManager::LoadScene("Loading");
        }
    });
}

void FirebaseManager::GoogleAuthentication_OnSuccess() {
    if (Initialized()) SignInWithFirebase(RequestToken);
}

void FirebaseManager::GoogleAuthentication_OnError() { SetSignin(0); }

void FirebaseManager::GetProfileSprite(std::function<void(engine::TexturePtr)> action) {
    StartRoutine(DownloadProfile(std::move(action)));
}

// The picture comes from the cache, else from ProfileURL, else, with no address, from the saved
// Profile.png. The callback runs only for a cached or newly fetched picture; after a failure, or
// when the picture was read from the file, it is not called, so a caller must not wait for it.
engine::Routine FirebaseManager::DownloadProfile(std::function<void(engine::TexturePtr)> action) {
    if (profileSprite) {
        if (action) action(profileSprite);
        co_return;
    }
    // Copied because ProfileURL can change during the download; profileSpriteUrl_ must name the
    // address this picture really came from.
    const std::string url = ProfileURL;
    engine::Log::Info("Profile URL: " + url);
    const std::string file = engine::Platform::PersistentDataPath() + "/" + "Profile.png";
    if (!url.empty()) {
        if (!pictureRequest) {
            engine::Log::Error("No picture request: the profile picture is not fetched");
        } else {
            auto task = pictureRequest->Fetch(url, kMaxPictureBytes, Token());
            co_await WaitForTaskCompletion(this, task);
            if (!task->Succeeded()) {
                // Nothing delivered; an older Profile.png stays.
                engine::Log::Error("The profile picture could not be fetched: " + FailureMessage(*task));
            } else {
                std::string why;
                engine::Image image = engine::DecodePicture(task->Result().bytes, why);
                if (image.Empty()) {
                    engine::Log::Error("The profile picture was rejected: " + why);
                } else {
                    // Encoded first, since the image is then moved away into the texture. The file
                    // gets this PNG and not the downloaded bytes, so its format does not depend on
                    // the source.
                    std::string png = engine::EncodePng(image);
                    profileSprite = engine::Texture::FromImage(std::move(image), "profileSprite");
                    profileSpriteUrl_ = url;
                    if (!png.empty()) engine::Platform::WriteFileAtomically(file, png);
                    if (action) action(profileSprite);
                }
            }
        }
    } else {
        auto read = engine::Platform::ReadRegularFile(file, {.maxBytes = kMaxPictureBytes, .followLinks = false});
        if (read.status == engine::Platform::FileRead::Status::Ok) {
            std::string why;
            engine::Image image = engine::DecodePicture(read.bytes, why);
            if (image.Empty()) {
                engine::Log::Error("The saved profile picture was rejected: " + why);
            } else {
                // Cached for the next request; this one gets nothing.
                profileSprite = engine::Texture::FromImage(std::move(image), "profileSprite");
                // The file does not say which address it came from. With the address left empty, a
                // later sign-in whose ProfileURL is not empty drops this picture and fetches its
                // own.
                profileSpriteUrl_.clear();
            }
        }
    }
    co_await engine::NextFrame();
}

std::string FirebaseManager::GetUserName() const {
    return engine::Prefs::GetString(PrefKeys::displayname, "Guest");
}

void FirebaseManager::Logout() {
    if (auth) auth->SignOut();
    if (signInService) signInService->SignOut();
    SetSignin(0);
    GameConstants::NextScene = "Splash";
    engine::SceneManager::LoadScene("Loading");
}

void FirebaseManager::LoadStartScene() { engine::SceneManager::LoadScene("Start"); }

// --- Registry ---

StorageReference FirebaseManager::GetStorageReference() const {
    StorageReference bucket = storage ? storage->GetReferenceFromUrl(myStorageBucket) : StorageReference{myStorageBucket};
    return bucket.Child(localFilename);
}

std::string FirebaseManager::GetURIFilePath(const std::string& filename) const {
    if (filename.compare(0, UriFileScheme.size(), UriFileScheme) == 0) return filename;
    // A file URI names an absolute path; a data folder given relative to
    // the working folder would otherwise read as the URI's host.
    std::error_code ec;
    std::string folder = std::filesystem::absolute(engine::Platform::PersistentDataPath(), ec).lexically_normal().string();
    if (ec) folder = engine::Platform::PersistentDataPath();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The folder "/my data" goes in as "/my%20data", and GetAbsoluteFilePath turns it back;
    // filename is added as it stands.
    return UriFileScheme + EncodeUriPath(folder) + "/" + filename;
}

std::string FirebaseManager::GetAbsoluteFilePath(const std::string& filename) const {
    std::string rest = filename;
    if (rest.compare(0, UriFileScheme.size(), UriFileScheme) == 0) {
        rest = rest.substr(UriFileScheme.size());
        // An authority ("localhost") before the path is not part of it.
        std::size_t slash = rest.find('/');
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    // With no '#', find gives npos and the whole text is kept. The cut comes before the decoding,
    // so a '#' in the folder's name, written "%23", is not taken for the start of a fragment.
    rest = rest.substr(0, rest.find('#'));
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        int hi = 0, lo = 0;
        // An escape counts only with two characters after the '%' and both of them hexadecimal:
        // "%20" gives 2 * 16 + 0 = 32, a space, while "100%" and "%zz" are copied as they are.
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && (hi = HexValue(rest[i + 1])) >= 0 &&
            (lo = HexValue(rest[i + 2])) >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

std::string FirebaseManager::LocalCopyPath() const { return GetAbsoluteFilePath(GetURIFilePath(localFilename)); }

std::optional<UsersData> FirebaseManager::ReadLocalCopy() {
    // A missing file leaves text empty and is parsed as such, the same way as a registry not yet
    // stored. Any other read error, or text that does not parse, gives nullopt, so callers stop
    // before writing over a file they could not understand.
    auto read = engine::Platform::ReadRegularFile(LocalCopyPath(), {.maxBytes = kMaxRegistryBytes, .followLinks = false});
    std::string text;
    if (read.status == engine::Platform::FileRead::Status::Ok) {
        text = std::move(read.bytes);
    } else if (read.status != engine::Platform::FileRead::Status::Missing) {
        engine::Log::Error("The registry's local copy cannot be read: " + read.error);
        return std::nullopt;
    }
    std::string error;
    std::optional<UsersData> data = UsersData::FromJson(text, error);
    if (!data) engine::Log::Error("The registry is not valid: " + error + "; the synchronisation stops");
    return data;
}

bool FirebaseManager::WriteLocalCopy(const std::string& text) {
    return engine::Platform::WriteFileAtomically(LocalCopyPath(), text);
}

// True only when an entry was added and the file written. False means either that nothing was
// added or that the file failed, and registryUnreadable_ tells these apart. The file is written
// back even without a new entry.
bool FirebaseManager::AddNewUser() {
    std::optional<UsersData> data = ReadLocalCopy();
    if (!data) {
        registryUnreadable_ = true;
        return false;
    }
    bool added = false;
    if (!DisplayName.empty() && !EmailId.empty()) {
        if (data->Find(DisplayName, EmailId)) {
            // With the entry already there and no higher score to store, no upload follows that
            // would set this, so it is set here.
            SetSignin(1);
            engine::Log::Info("User already exists");
        } else {
            data->users.push_back(User{DisplayName, EmailId, 0});
            engine::Log::Info("New user added");
            added = true;
        }
    }
    // Unwritten, the local copy is not what would be uploaded.
    if (!WriteLocalCopy(data->ToJson())) {
        registryUnreadable_ = true;
        return false;
    }
    return added;
}

// The stored score only rises: 300 with a local total of 450 becomes 450 and gives true, while 500
// stays and gives false. Failures are reported through registryUnreadable_, as in AddNewUser.
bool FirebaseManager::UpdateUserHighScore() {
    std::optional<UsersData> data = ReadLocalCopy();
    if (!data) {
        registryUnreadable_ = true;
        return false;
    }
    bool changed = false;
    if (!DisplayName.empty() && !EmailId.empty()) {
        const int total = engine::Prefs::GetInt(PrefKeys::highscore, 0);
        for (User& u : data->users) {
            if (!u.SameAccount(DisplayName, EmailId)) continue;
            if (u.highScore < total) {
                u.highScore = total;
                changed = true;
                break;
            }
        }
    }
    if (!WriteLocalCopy(data->ToJson())) {
        registryUnreadable_ = true;
        return false;
    }
    return changed;
}

void FirebaseManager::DisplayUploadState(TransferProgress uploadState) const {
    engine::Log::Info("Uploading " + GetStorageReference().Name() + ": " + std::to_string(uploadState.bytesTransferred) +
                      " out of " + std::to_string(uploadState.totalByteCount));
}

void FirebaseManager::UpdateHighScore() {
    if (Initialized()) StartRoutine(DownLoadFile());
}

void FirebaseManager::DownloadFileFromFirebase() { StartRoutine(DownLoadFile()); }

void FirebaseManager::UploadFileToFirebase() { StartRoutine(UploadFile()); }

engine::Routine FirebaseManager::DownLoadFile() { return Synchronise(false); }

engine::Routine FirebaseManager::UploadFile() { return Synchronise(true); }

engine::Routine FirebaseManager::Synchronise(bool standAlone) {
    ++pendingSyncs_;
    // Made before the wait, so the count drops again even if the routine ends while it waits;
    // pendingSyncs_ thus covers the waiting routines as well as the running one.
    SyncTurn turn{nullptr, &pendingSyncs_};
    // One synchronisation of this process at a time: each reads what the
    // one before it wrote.
    co_await engine::WaitWhile([this] { return syncBusy_; });
    // Nothing is awaited between the end of the wait and this line, so no second waiting routine
    // can take the slot in between.
    syncBusy_ = true;
    turn.busy = &syncBusy_;

    const StorageReference ref = GetStorageReference();
    const std::string uri = GetURIFilePath(localFilename);
    std::optional<UsersData> localCopy;
    if (standAlone) {
        auto existing = engine::Platform::ReadRegularFile(LocalCopyPath(), {.maxBytes = 1, .followLinks = false});
        if (existing.status == engine::Platform::FileRead::Status::Missing) {
            WriteLocalCopy("");
            AddNewUser();
            engine::Log::Info("File Created at:" + LocalCopyPath());
        }
        // Held in memory for all attempts, because the merged registry overwrites the file: each
        // newly downloaded registry is merged with this same copy.
        localCopy = ReadLocalCopy();
        if (!localCopy) co_return;
    } else {
        engine::Log::Info("Downloading " + ref.Path() + " to " + uri + "...");
    }
    if (!storage) {
        engine::Log::Error("The cloud storage is not ready; the registry is left as it is");
        co_return;
    }

    engine::Rng jitter;
    for (int attempt = 1;; ++attempt) {
        auto download = storage->Download(ref, kMaxRegistryBytes, Token());
        co_await WaitForTaskCompletion(this, download);
        if (!download->Succeeded()) {
            engine::Log::Error("Downloaded Task is faulty: " + FailureMessage(*download));
            for (const std::string& inner : download->Failure().inner) engine::Log::Error(inner);
            // A stand-alone upload only uploads; it leaves "signin" alone.
            if (!standAlone) SetSignin(0);
            co_return;
        }
        const StoredObject& object = download->Result();
        if (standAlone) {
            std::string error;
            std::optional<UsersData> registry = UsersData::FromJson(object.found ? object.content : "", error);
            if (!registry) {
                engine::Log::Error("The registry is not valid: " + error + "; nothing is uploaded");
                co_return;
            }
            const bool changed = registry->Merge(*localCopy);
            // The upload sends the local copy: an older one left in place
            // would replace the registry just downloaded.
            if (!WriteLocalCopy(registry->ToJson())) {
                engine::Log::Error("The registry's local copy cannot be written; nothing is uploaded");
                co_return;
            }
            // A registry missing from storage is uploaded even when the merge changed nothing, as
            // this creates it.
            if (!changed && object.found) {
                engine::Log::Info("The registry already holds every entry of the local copy");
                co_return;
            }
        } else {
            // A registry not created yet is an empty one, created below. The
            // change is made on the local copy, so an older copy left in place
            // must not be changed and uploaded over the registry just read.
            if (!WriteLocalCopy(object.found ? object.content : "")) {
                engine::Log::Error("The registry's local copy cannot be written; the synchronisation stops");
                co_return;
            }
            registryUnreadable_ = false;
            // At most one change is made per pass: a new user goes up with score 0, and the score
            // is raised only when no entry had to be added.
            bool changed = AddNewUser();
            if (registryUnreadable_) co_return;
            if (!changed) changed = UpdateUserHighScore();
            if (registryUnreadable_ || !changed) co_return;
        }

        UploadOutcome outcome = UploadOutcome::Failed;
        // IfMatch lets the upload through only while the stored registry is still the version
        // downloaded above, IfNoneMatch only while there is still none. Another device's change in
        // between gives Conflict instead of being overwritten.
        co_await UploadLocalCopy(object.found ? UploadRequest::Condition::IfMatch : UploadRequest::Condition::IfNoneMatch,
                                 object.version, &outcome);
        if (outcome != UploadOutcome::Conflict) co_return;
        if (attempt >= kMaxUploadAttempts) {
            engine::Log::Error("The registry kept changing during " + std::to_string(attempt) +
                               " uploads; this synchronisation gives up");
            co_return;
        }
        // Growing and spread out, so that devices that clashed do not clash again.
        const float pause = 0.2f * float(1 << (attempt - 1)) * jitter.Range(0.5f, 1.5f);
        engine::Log::Info("The registry changed meanwhile; downloading it again (attempt " +
                          std::to_string(attempt + 1) + " of " + std::to_string(kMaxUploadAttempts) + ")");
        // The pause is 0.2 s, doubled per attempt and scaled by 0.5 to 1.5: 0.1 to 0.3 s after the
        // first attempt, 0.2 to 0.6 s after the second. The slot stays taken meanwhile, so other
        // synchronisations of this process wait.
        co_await engine::SecondsRealtime(pause);
    }
}

// The outcome goes through result, which points into the frame of the awaiting Synchronise. It
// starts as Failed, so each early co_return counts as a failure without setting it again.
engine::Routine FirebaseManager::UploadLocalCopy(UploadRequest::Condition condition, std::string version,
                                                 UploadOutcome* result) {
    *result = UploadOutcome::Failed;
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    const StorageReference ref = GetStorageReference();
    const std::string uri = GetURIFilePath(localFilename);
    engine::Log::Info("Path: " + uri);
    engine::Log::Info("Uploading '" + uri + "' to '" + ref.Path() + "'...");
    // The file itself is sent, not a text passed in, which is why Synchronise gives up whenever
    // the local copy could not be written.
    auto read = engine::Platform::ReadRegularFile(LocalCopyPath(), {.maxBytes = kMaxRegistryBytes, .followLinks = false});
    if (read.status != engine::Platform::FileRead::Status::Ok) {
        engine::Log::Error("The registry's local copy cannot be read: " + read.error);
        co_return;
    }
    if (!storage) co_return;
    UploadRequest request;
    request.content = std::move(read.bytes);
    request.contentType = GetMetadta();
    request.condition = condition;
    request.version = std::move(version);
    engine::Ref<FirebaseManager> self = this;
    auto progress = [self](TransferProgress p) {
        // Posted to the main thread, with the manager looked up there, as it may be gone by the
        // time the post runs.
        engine::MainThread::Post([self, p] {
            if (auto* m = self.get()) m->DisplayUploadState(p);
        });
    };
    auto upload = storage->Upload(ref, std::move(request), progress, Token());
    co_await WaitForTaskCompletion(this, upload);
    if (upload->Succeeded()) {
        engine::Log::Info("Upload Success");
        SetSignin(1);
        *result = UploadOutcome::Success;
    } else if (upload->IsFaulted() && upload->Failure().kind == CloudError::Conflict) {
        *result = UploadOutcome::Conflict;
    } else {
        engine::Log::Error("Upload failed: " + FailureMessage(*upload));
    }
}

}  // namespace Tolvar
