/*
 * Runs sign-in, cloud storage and picture downloads on worker threads: a call returns a task at
 * once and its worker later ends that task with a result, a failure or a cancellation. The sign-in
 * service gets an account and ID token through OpenIdClient and keeps the refresh token. The
 * cloud's auth part verifies such an ID token and holds it as the bearer that the storage part
 * sends with its transfers. Shared flags let a newer sign-in or a sign-out end the one before, and
 * tickets put access to the kept refresh token in call order. The destructors join the workers
 * because the jobs use their service's members.
 */
#include "services/net/NetServices.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/Log.h"
#include "services/DeploymentSettings.h"
#include "services/net/HttpClient.h"
#include "services/net/OpenIdClient.h"
#include "services/net/RefreshTokenStore.h"
#include "services/net/Workers.h"

namespace net {

namespace {

bool IsHttps(const std::string& url) { return url.rfind("https://", 0) == 0 && url.size() > 8; }

// Reached for outcomes that did not succeed, so Problem::None means a failure nobody named and
// counts as a bad response. The return after the switch covers values outside the enumeration.
CloudError ErrorOf(OpenIdOutcome::Problem p) {
    switch (p) {
        case OpenIdOutcome::Problem::None: return CloudError::BadResponse;
        case OpenIdOutcome::Problem::Transport: return CloudError::Transport;
        case OpenIdOutcome::Problem::Timeout: return CloudError::Timeout;
        case OpenIdOutcome::Problem::Refused: return CloudError::Unauthorised;
        case OpenIdOutcome::Problem::BadResponse: return CloudError::BadResponse;
        case OpenIdOutcome::Problem::Unavailable: return CloudError::Unavailable;
    }
    return CloudError::BadResponse;
}

// A transfer's failure as the storage interface names it.
CloudError ErrorOf(const HttpResponse& res) {
    // With no transfer error the status decides. 412 is the server's answer to a failed If-Match
    // or If-None-Match, hence Conflict; a 500 falls through to BadResponse.
    switch (res.error) {
        case HttpError::None:
            if (res.status == 401 || res.status == 403) return CloudError::Unauthorised;
            if (res.status == 404) return CloudError::NotFound;
            if (res.status == 412) return CloudError::Conflict;
            return CloudError::BadResponse;
        case HttpError::BadAddress: return CloudError::Unavailable;
        case HttpError::Timeout: return CloudError::Timeout;
        case HttpError::TooLarge: return CloudError::TooLarge;
        case HttpError::Network:
        case HttpError::Tls:
        case HttpError::Truncated: return CloudError::Transport;
        // Download, Upload and Fetch handle a cancelled transfer before they call this, so a
        // cancellation does not show up as a failure with no error.
        case HttpError::Cancelled: return CloudError::None;
    }
    return CloudError::BadResponse;
}

// Seconds since 1970 from the wall clock, not a steady one, as token times are counted from the
// same epoch.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A flag that a newer call or a sign-out raises to end the call before it.
using Flag = std::shared_ptr<std::atomic<bool>>;

// --- Sign-in ---

class NetSignInService : public SignInService {
public:
    explicit NetSignInService(NetSettings settings) : settings(std::move(settings)) {}
    // Raising the flag lets a sign-in that still waits for the browser give up, so the join need
    // not last until its timeout. The join must come before the members go, since the jobs use
    // this.
    ~NetSignInService() override {
        Supersede();
        workers.JoinAll();
    }

    void Configure(const SignInConfiguration& configuration) override {
        std::lock_guard lock(mutex);
        // An empty client id leaves the one from the deployment settings in place. Calls already
        // running keep their own copy and do not see the change.
        if (!configuration.webClientId.empty()) settings.clientId = configuration.webClientId;
    }

    CloudTaskPtr<SignInAccount> SignIn() override {
        auto task = NewCloudTask<SignInAccount>();
        // The flag, the settings copy and the ticket are all taken on the calling thread, before
        // the job starts, so the order of the calls counts and not the order in which workers get
        // to run.
        const Flag flag = Supersede();
        const NetSettings s = Settings();
        const std::uint64_t ticket = TakeTicket();
        workers.Run([this, task, flag, s, ticket] {
            OpenIdClient client(Def(s), HttpClient({.caFile = s.caFile}));
            const OpenIdOutcome out = client.SignInInteractive(
                [&](const std::string& url) {
                    // Runs on the worker thread. Without a browser callback the address goes
                    // nowhere and the client still waits.
                    if (s.openBrowser) s.openBrowser(url);
                },
                flag.get());
            // Taken after the browser step, as the kept token is not touched until here. Later
            // calls wait for this ticket, and the flag they raise is what cuts that wait short.
            // With SignIn on ticket 0 and SignOut on ticket 1, the sign-in either sees its flag
            // and leaves the store alone, or saves first and has its token erased next.
            Turn turn(*this, ticket);
            if (flag->load()) {
                task->SetCancelled("sign-in superseded");
                return;
            }
            auto store = Store(s);
            // A new account's sign-in: what an earlier one kept is not its own.
            if (out.status == OpenIdOutcome::Status::Ok) store->Erase();
            Complete(task, out, store.get());
        });
        return task;
    }

    CloudTaskPtr<SignInAccount> SignInSilently() override {
        auto task = NewCloudTask<SignInAccount>();
        const Flag flag = Supersede();
        const NetSettings s = Settings();
        const std::uint64_t ticket = TakeTicket();
        workers.Run([this, task, flag, s, ticket] {
            Turn turn(*this, ticket);  // one refresh at a time: a token is never sent twice
            auto store = Store(s);
            // No kept token is the normal state before a first sign-in or after a sign-out. It
            // ends as Unavailable without any request.
            const auto token = store->Load();
            if (!token) {
                task->SetFailed(CloudError::Unavailable, "no earlier sign-in to refresh");
                return;
            }
            // A refresh token is good once: forget it before it is sent, and
            // keep the one that comes back.
            store->Erase();
            OpenIdClient client(Def(s), HttpClient({.caFile = s.caFile}));
            OpenIdOutcome out = client.Refresh(*token, flag.get());
            if (out.status != OpenIdOutcome::Status::Ok && !out.tokenSent) {
                // It never reached the provider (offline, or a sign-out came
                // first): still unspent, so it is kept for the next try.
                std::string ignored;
                if (!flag->load() || out.status != OpenIdOutcome::Status::Cancelled) store->Save(*token, ignored);
            }
            if (flag->load()) {
                task->SetCancelled("sign-in superseded");
                return;
            }
            Complete(task, out, store.get());
        });
        return task;
    }

    // Returns before the token is gone: a worker erases it in its turn. A silent sign-in called
    // afterwards holds a later ticket and so finds the store already empty.
    void SignOut() override {
        Supersede();
        const NetSettings s = Settings();
        const std::uint64_t ticket = TakeTicket();
        workers.Run([this, s, ticket] {
            Turn turn(*this, ticket);
            Store(s)->Erase();
        });
    }

private:
    NetSettings Settings() {
        // Hands out a copy under the lock, so a worker can read it without locking while Configure
        // changes the original.
        std::lock_guard lock(mutex);
        return settings;
    }

    static OpenIdDef Def(const NetSettings& s) {
        OpenIdDef def;
        def.issuer = s.issuer;
        def.clientId = s.clientId;
        def.browserTimeoutSeconds = s.browserTimeoutSeconds;
        return def;
    }

    // The store is built afresh for each job from that job's settings copy, so loading, erasing
    // and saving within one job use the same issuer and client id.
    static std::unique_ptr<RefreshTokenStore> Store(const NetSettings& s) {
        return MakeRefreshTokenStore({.issuer = s.issuer, .clientId = s.clientId, .dataFolder = s.dataFolder,
                                      .deviceId = s.deviceId, .tryKeyring = s.tryKeyring});
    }

    // Raises the flag of the call before and returns the new call's flag.
    Flag Supersede() {
        // The swap happens under the lock, so two callers cannot both take over from the same
        // flag. The flag is shared because the old job still reads it after current has moved on.
        std::lock_guard lock(mutex);
        if (current) current->store(true);
        current = std::make_shared<std::atomic<bool>>(false);
        return current;
    }

    // Ends the task with the outcome; a refresh token that came with it is
    // kept (every rotation is saved before the account is handed on).
    static void Complete(const CloudTaskPtr<SignInAccount>& task, const OpenIdOutcome& out, RefreshTokenStore* store) {
        if (out.status == OpenIdOutcome::Status::Cancelled) {
            task->SetCancelled(out.error);
            return;
        }
        if (out.status != OpenIdOutcome::Status::Ok) {
            task->SetFailed(ErrorOf(out.problem), out.error);
            return;
        }
        if (!out.tokens.refreshToken.empty()) {
            std::string error;
            // The sign-in itself has succeeded, so a token that cannot be saved costs a log
            // warning and not the account. If the provider sent no refresh token, nothing is
            // saved.
            if (!store->Save(out.tokens.refreshToken, error))
                engine::Log::Warning("sign-in: the refresh token could not be kept (" + error +
                                     "); the next start asks for a sign-in");
        }
        task->SetResult(Account(out));
    }

    static SignInAccount Account(const OpenIdOutcome& out) {
        SignInAccount a;
        a.displayName = out.tokens.claims.name;
        a.email = out.tokens.claims.email;
        a.idToken = out.tokens.idToken;
        // NetPictureRequest refuses addresses that are not https, so such a picture is left out
        // here and the account simply has none.
        a.pictureUrl = IsHttps(out.tokens.claims.picture) ? out.tokens.claims.picture : std::string();
        return a;
    }

    // The kept token is read and written in the order of the calls: a
    // silent sign-in after a sign-out never finds the token it erased. Each
    // call takes a ticket when it is made; its worker waits for its turn.
    std::uint64_t TakeTicket() {
        // A ticket must be followed by a Turn in its job. One that is never served would leave all
        // later tickets waiting.
        std::lock_guard lock(turnMutex);
        return nextTicket++;
    }
    // Holds the kept token's place in line for as long as it lives. The jobs declare it before
    // their store, so the store is destroyed first and the next job starts only after that.
    struct Turn {
        Turn(NetSignInService& s, std::uint64_t ticket) : service(s) {
            std::unique_lock lock(s.turnMutex);
            // Tests the number under the lock, so a ticket whose turn has already come goes
            // straight on and no wake-up is missed.
            s.turnChanged.wait(lock, [&] { return s.serving == ticket; });
        }
        ~Turn() {
            {
                std::lock_guard lock(service.turnMutex);
                ++service.serving;
            }
            // Wakes all waiters because each waits for a different number; waking one could pick a
            // job whose turn has not come. The lock is released first so that they can take it.
            service.turnChanged.notify_all();
        }
        NetSignInService& service;
    };

    // Guards settings and current, while turnMutex guards the two counters. No method here holds
    // both at once.
    std::mutex mutex;
    std::mutex turnMutex;
    std::condition_variable turnChanged;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
    NetSettings settings;
    Flag current;
    Workers workers;
};

// --- Cloud ---

class NetCloudAuth : public CloudAuth {
public:
    NetCloudAuth(const NetSettings& settings, Workers& workers) : settings(settings), workers(workers) {}

    CloudTaskPtr<CloudUser> SignInWithIdToken(const std::string& idToken) override {
        auto task = NewCloudTask<CloudUser>();
        Flag flag;
        {
            std::lock_guard lock(mutex);
            if (current) current->store(true);
            current = flag = std::make_shared<std::atomic<bool>>(false);
        }
        const NetSettings s = settings;
        workers.Run([this, task, flag, idToken, s] {
            // The store checks the token on every request; checking it here
            // too turns a refused token into a failed cloud sign-in at once.
            OpenIdDef def;
            def.issuer = s.issuer;
            def.clientId = s.clientId;
            OpenIdClient client(def, HttpClient({.caFile = s.caFile}));
            std::string error;
            OpenIdOutcome::Problem problem{};
            // Fetches what the provider publishes about itself, over the network, before the token
            // is checked. A raised flag turns its failure into a cancellation, so a superseded
            // call is not reported as an outage.
            if (!client.Discover(error, flag.get(), &problem)) {
                if (flag->load()) task->SetCancelled("superseded");
                else task->SetFailed(ErrorOf(problem), error);
                return;
            }
            auto claims = client.Verify(idToken, Now(), error);
            // The lock covers both the flag check and the storing of the bearer. A SignOut
            // therefore comes either before, and the job cancels, or after, and clears what was
            // stored; it cannot slip in between and leave a signed-out user with a bearer.
            std::lock_guard lock(mutex);
            if (flag->load()) {
                task->SetCancelled("superseded");
                return;
            }
            if (!claims) {
                task->SetFailed(CloudError::Unauthorised, error);
                return;
            }
            bearer = idToken;
            user = CloudUser{claims->subject, claims->email, claims->name};
            hasUser = true;
            task->SetResult(user);
        });
        return task;
    }

    void SignOut() override {
        // Raising the flag keeps a verification still under way from signing the user back in
        // after the bearer is cleared.
        std::lock_guard lock(mutex);
        if (current) current->store(true);
        bearer.clear();
        hasUser = false;
    }

    const CloudUser* CurrentUser() const override {
        std::lock_guard lock(mutex);
        return hasUser ? &user : nullptr;
    }

    // Returns a copy, empty when nobody is signed in. Download and Upload take that to mean they
    // must not send.
    std::string Bearer() const {
        std::lock_guard lock(mutex);
        return bearer;
    }

private:
    const NetSettings& settings;
    Workers& workers;
    mutable std::mutex mutex;
    Flag current;
    std::string bearer;
    CloudUser user;
    bool hasUser = false;
};

class NetCloudStorage : public CloudStorage {
public:
    NetCloudStorage(const NetSettings& settings, NetCloudAuth& auth, Workers& workers)
        : settings(settings), auth(auth), workers(workers) {}

    CloudTaskPtr<StoredObject> Download(const StorageReference& ref, std::size_t maxBytes,
                                        CancellationToken cancel) override {
        auto task = NewCloudTask<StoredObject>();
        // Read on the calling thread, so the transfer goes out as the user signed in at the time
        // of the call, even if a sign-out follows before a worker starts.
        const std::string bearer = auth.Bearer();
        workers.Run([this, task, ref, maxBytes, cancel, bearer] {
            if (bearer.empty()) {
                task->SetFailed(CloudError::Unauthorised, "not signed in to the cloud");
                return;
            }
            HttpRequest req;
            req.url = ref.url;
            req.bearer = bearer;
            req.maxResponseBytes = maxBytes;
            req.timeoutSeconds = settings.transferTimeoutSeconds;
            // Asks caches on the way to check with the server first, so that the body and its ETag
            // are current.
            req.headers.push_back({"Cache-Control", "no-cache"});
            const HttpResponse res = Send(req, cancel);
            if (res.error == HttpError::Cancelled) {
                task->SetCancelled();
                return;
            }
            // A missing object is an answer and not an error: the task succeeds with an empty
            // StoredObject. This must stay ahead of the Ok test, which would end in NotFound.
            if (res.error == HttpError::None && res.status == 404) {
                task->SetResult(StoredObject{});
                return;
            }
            if (!res.Ok()) {
                task->SetFailed(ErrorOf(res), "download of " + ref.Path() + ": " + res.Describe());
                return;
            }
            task->SetResult(StoredObject{true, res.body, res.etag, res.contentType});
        });
        return task;
    }

    CloudTaskPtr<UploadResult> Upload(const StorageReference& ref, UploadRequest request,
                                      std::function<void(TransferProgress)> progress,
                                      CancellationToken cancel) override {
        auto task = NewCloudTask<UploadResult>();
        const std::string bearer = auth.Bearer();
        workers.Run([this, task, ref, request = std::move(request), progress, cancel, bearer] {
            if (bearer.empty()) {
                task->SetFailed(CloudError::Unauthorised, "not signed in to the cloud");
                return;
            }
            HttpRequest req;
            req.method = "PUT";
            req.url = ref.url;
            req.bearer = bearer;
            req.body = request.content;
            req.contentType = request.contentType;
            // IfMatch replaces the object only if it still has this version; IfNoneMatch writes
            // only if there is none yet. A server that finds otherwise answers 412, which becomes
            // Conflict.
            if (request.condition == UploadRequest::Condition::IfMatch) req.ifMatch = request.version;
            req.ifNoneMatchAny = request.condition == UploadRequest::Condition::IfNoneMatch;
            // Of the reply just the ETag is used on success, so a small limit on its body is
            // enough.
            req.maxResponseBytes = 64 * 1024;
            req.timeoutSeconds = settings.transferTimeoutSeconds;
            // Starts at -1 so that a first report of 0 bytes still gets through. Repeats of the
            // same count are dropped. The callback may refer to this local because Send returns
            // only when the transfer is over.
            std::int64_t last = -1;
            req.onUploadProgress = [&](std::int64_t sent, std::int64_t total) {
                if (progress && sent != last) progress({sent, total});
                last = sent;
            };
            // A conditional upload has nothing to compare without a version, so it ends as
            // Conflict before anything is sent.
            if (request.condition == UploadRequest::Condition::IfMatch && request.version.empty()) {
                task->SetFailed(CloudError::Conflict, "a conditional upload without a version");
                return;
            }
            const HttpResponse res = Send(req, cancel);
            if (res.error == HttpError::Cancelled) {
                task->SetCancelled();
                return;
            }
            if (!res.Ok()) {
                task->SetFailed(ErrorOf(res), "upload of " + ref.Path() + ": " + res.Describe());
                return;
            }
            // Makes sure a successful upload ends with a full report. If 1000 bytes were reported
            // as 0, 600, 600, the caller sees 0 and 600, then 1000 from here; had 1000 been
            // reported already, nothing is added.
            const auto total = static_cast<std::int64_t>(request.content.size());
            if (progress && last != total) progress({total, total});
            task->SetResult(UploadResult{res.etag});
        });
        return task;
    }

private:
    HttpResponse Send(HttpRequest& req, const CancellationToken& cancel) {
        // The lambda keeps its own copy of the token, so the request does not depend on the
        // caller's. A new client for each transfer leaves workers no client to share.
        req.isCancelled = [cancel] { return cancel.IsCancellationRequested(); };
        return HttpClient({.caFile = settings.caFile}).Send(req);
    }

    const NetSettings& settings;
    NetCloudAuth& auth;
    Workers& workers;
};

class NetCloudService : public CloudService {
public:
    explicit NetCloudService(NetSettings s) : settings(std::move(s)), auth(settings, workers), storage(settings, auth, workers) {}
    // The join belongs in the body: members go in reverse order, so storage and auth would be
    // destroyed before workers while jobs still use them. SignOut ends a token check early; a
    // transfer ends by its own cancellation token or timeout.
    ~NetCloudService() override {
        auth.SignOut();
        workers.JoinAll();
    }

    CloudTaskPtr<DependencyStatus> CheckAndFixDependencies() override {
        auto task = NewCloudTask<DependencyStatus>();
        // Looks at the settings alone and sends nothing, so the returned task is already complete.
        // Available means well formed, not that the provider or the bucket can be reached.
        const bool ready = IsHttps(settings.issuer) && !settings.clientId.empty() && IsHttps(settings.bucket);
        task->SetResult(ready ? DependencyStatus::Available : DependencyStatus::UnavailableInvalid);
        return task;
    }
    CloudAuth& Auth() override { return auth; }
    CloudStorage& Storage() override { return storage; }

private:
    // The order matters: auth and storage take references to settings and workers, and storage one
    // to auth, so these must be declared first.
    NetSettings settings;
    Workers workers;
    NetCloudAuth auth;
    NetCloudStorage storage;
};

// --- Pictures ---

class NetPictureRequest : public PictureRequest {
public:
    explicit NetPictureRequest(NetSettings s) : settings(std::move(s)) {}
    ~NetPictureRequest() override { workers.JoinAll(); }

    CloudTaskPtr<PictureBytes> Fetch(const std::string& url, std::size_t maxBytes, CancellationToken cancel) override {
        auto task = NewCloudTask<PictureBytes>();
        // Refused on the calling thread, so the caller gets a task that has already failed and no
        // worker starts.
        if (!IsHttps(url)) {
            task->SetFailed(CloudError::Unavailable, "a picture address that is not https");
            return task;
        }
        workers.Run([this, task, url, maxBytes, cancel] {
            // A picture address is public: no token goes with it.
            HttpRequest req;
            req.url = url;
            req.maxResponseBytes = maxBytes;
            req.timeoutSeconds = settings.transferTimeoutSeconds;
            req.isCancelled = [cancel] { return cancel.IsCancellationRequested(); };
            const HttpResponse res = HttpClient({.caFile = settings.caFile}).Send(req);
            if (res.error == HttpError::Cancelled) {
                task->SetCancelled();
                return;
            }
            // Unlike in Download, a 404 is a failure here and reaches the caller as NotFound.
            if (!res.Ok()) {
                task->SetFailed(ErrorOf(res), "picture: " + res.Describe());
                return;
            }
            task->SetResult(PictureBytes{res.body, res.contentType});
        });
        return task;
    }

private:
    NetSettings settings;
    Workers workers;
};

}  // namespace

bool NetSettingsFromDeployment(NetSettings& settings, std::string& error) {
    // Callers need both answers: false with an empty error means the networked mode was not asked
    // for, true with an error means it was but cannot work. Only the first fault is named, so
    // mending one may reveal the next. The fields not read here, such as dataFolder and
    // openBrowser, stay as the caller set them.
    error.clear();
    settings.issuer = DeploymentSettings::GetString("oidcIssuer");
    if (settings.issuer.empty()) return false;
    settings.clientId = DeploymentSettings::GetString("webClientId");
    settings.bucket = DeploymentSettings::GetString("myStorageBucket");
    settings.caFile = DeploymentSettings::GetString("tlsCaFile");
    if (!IsHttps(settings.issuer)) error = "setting 'oidcIssuer' must be an https address";
    else if (settings.clientId.empty()) error = "setting 'webClientId' must name the game's client at the provider";
    else if (!IsHttps(settings.bucket)) error = "setting 'myStorageBucket' must be an https address";
    return true;
}

// This factory and the two below give the service its own copy of the settings and its own
// workers. Changes to the caller's struct afterwards do not reach it, so openBrowser must be
// filled in before the call.
std::shared_ptr<SignInService> MakeNetSignInService(const NetSettings& settings) {
    return std::make_shared<NetSignInService>(settings);
}
std::shared_ptr<CloudService> MakeNetCloudService(const NetSettings& settings) {
    return std::make_shared<NetCloudService>(settings);
}
std::shared_ptr<PictureRequest> MakeNetPictureRequest(const NetSettings& settings) {
    return std::make_shared<NetPictureRequest>(settings);
}

}  // namespace net
