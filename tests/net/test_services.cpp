// The networked sign-in, cloud and picture services as the game uses them,
// against the real provider and store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "services/net/NetServices.h"
#include "services/net/OpenIdClient.h"
#include "services/net/RefreshTokenStore.h"
#include "tests/net/NetServers.h"

namespace {

namespace fs = std::filesystem;

// Polls until the task completes or the time is up, and returns whether it completed. The default
// of 20 s exceeds the 5 s transfer timeout of the fixture, so a transfer that gets no answer
// reports its own Timeout before the test gives up.
template <class T>
bool WaitFor(const CloudTaskPtr<T>& task, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!task->IsCompleted() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return task->IsCompleted();
}

class NetServices : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together give each test its own folder, also when
        // several processes run the tests at once. What an earlier process with the same id left
        // there is removed first.
        folder = fs::temp_directory_path() / ("tunnel-net-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        settings.issuer = nettest::Get().issuer;
        settings.clientId = "tunnel-test";
        settings.bucket = nettest::Get().store;
        settings.caFile = nettest::Get().caFile;
        settings.dataFolder = folder.string();
        settings.deviceId = "test-machine";
        // Keeps the refresh token in the file under `dataFolder`, where KeptToken() looks for it,
        // and away from the keyring of the user running the tests.
        settings.tryKeyring = false;
        settings.browserTimeoutSeconds = 20;
        settings.transferTimeoutSeconds = 5;
        settings.openBrowser = [this](const std::string& url) {
            // Recorded so that a test can tell how often the browser was opened; a silent sign-in
            // must not add to it.
            opened.push_back(url);
            // The thread reads `cancelAtProvider` through the fixture, so a test sets it before
            // signing in, and TearDown() waits for the thread before the fixture goes.
            browser = std::async(std::launch::async, [url, this] { return nettest::Browse(url, true, cancelAtProvider); });
        };
    }
    void TearDown() override {
        if (browser.valid()) browser.wait();
        fs::remove_all(folder);
    }
    // Opens a new store at every call, so it shows what was really saved and not what a service
    // holds in memory. It looks under the current `settings.issuer` and client, and a test that
    // changes these looks for a different token.
    std::optional<std::string> KeptToken() {
        return net::MakeEncryptedFileTokenStore({.issuer = settings.issuer, .clientId = settings.clientId,
                                                 .dataFolder = settings.dataFolder, .deviceId = settings.deviceId,
                                                 .tryKeyring = false})
            ->Load();
    }
    // Signs in through the browser. A failure is recorded and gives an empty account, so the
    // caller can go on without touching a missing result.
    SignInAccount SignIn(SignInService& service) {
        auto task = service.SignIn();
        EXPECT_TRUE(WaitFor(task));
        EXPECT_TRUE(task->Succeeded()) << task->Failure().message;
        return task->Succeeded() ? task->Result() : SignInAccount{};
    }

    fs::path folder;
    net::NetSettings settings;
    std::vector<std::string> opened;
    std::future<nettest::BrowserRun> browser;
    bool cancelAtProvider = false;
};

TEST_F(NetServices, SilentSignInRotatesTheKeptTokenAndNeverSendsTheOldOneAgain) {
    auto service = net::MakeNetSignInService(settings);
    SignInConfiguration configuration;
    configuration.webClientId = "tunnel-test";
    service->Configure(configuration);
    const SignInAccount account = SignIn(*service);
    EXPECT_EQ(account.displayName, "Street Player");
    EXPECT_EQ(account.email, "player@example.org");
    EXPECT_EQ(account.pictureUrl, nettest::Get().publicFolder + "/picture.png");
    EXPECT_FALSE(account.idToken.empty());
    // Exactly one address opened; the same count after the silent sign-in shows that the browser
    // stayed out of it.
    ASSERT_EQ(opened.size(), 1u);
    const auto first = KeptToken();
    ASSERT_TRUE(first) << "the refresh token was not kept";

    auto silent = service->SignInSilently();
    ASSERT_TRUE(WaitFor(silent));
    ASSERT_TRUE(silent->Succeeded()) << silent->Failure().message;
    EXPECT_EQ(silent->Result().email, "player@example.org");
    EXPECT_EQ(opened.size(), 1u) << "a silent sign-in opened the browser";
    const auto second = KeptToken();
    ASSERT_TRUE(second);
    // The provider replaces the refresh token at each use. Keeping the old one would make the next
    // silent sign-in send a spent token.
    EXPECT_NE(*second, *first) << "the rotated token was not saved";
    // Again: each one spends the kept token and keeps the new one.
    auto third = service->SignInSilently();
    ASSERT_TRUE(WaitFor(third));
    EXPECT_TRUE(third->Succeeded()) << third->Failure().message;
    EXPECT_NE(KeptToken(), second);
    // Had the game sent a spent one, the provider would have refused it (and
    // ended the whole grant, as it does on a reuse).
    net::OpenIdClient client(nettest::Def(), nettest::Http());
    // Sent by a separate client, past the service, because the service no longer has this token.
    // It has to come after the silent sign-ins, since the reuse ends the grant they depend on.
    const auto reuse = client.Refresh(*first);
    EXPECT_EQ(reuse.status, net::OpenIdOutcome::Status::Failed);
    EXPECT_NE(reuse.error.find("invalid_grant"), std::string::npos) << reuse.error;

    // The grant is gone now: the kept token is refused, and forgotten.
    auto refused = service->SignInSilently();
    ASSERT_TRUE(WaitFor(refused));
    EXPECT_EQ(refused->Failure().kind, CloudError::Unauthorised) << refused->Failure().message;
    // A token the provider has refused can never work again, so it is dropped rather than sent at
    // each start.
    EXPECT_FALSE(KeptToken()) << "a refused refresh token is kept";

    // No secret reached the log.
    for (const std::string& line : engine::Log::Lines())
        for (const std::string* secret : {&account.idToken, &*first, &*second})
            EXPECT_EQ(line.find(secret->substr(secret->size() / 2)), std::string::npos) << line;

    service->SignOut();
    auto afterSignOut = service->SignInSilently();
    ASSERT_TRUE(WaitFor(afterSignOut));
    EXPECT_TRUE(afterSignOut->IsFaulted());
    // With no token left there is nothing to send, so the failure is Unavailable, where the
    // refused token above gave Unauthorised.
    EXPECT_EQ(afterSignOut->Failure().kind, CloudError::Unavailable);
    EXPECT_FALSE(KeptToken());
}

TEST_F(NetServices, ATokenThatNeverReachedTheProviderIsKept) {
    auto service = net::MakeNetSignInService(settings);
    SignIn(*service);
    const auto kept = KeptToken();
    ASSERT_TRUE(kept);
    // The address changes after the real sign-in, so the token kept so far is a genuine one.
    settings.issuer = "https://127.0.0.1:1";  // nothing listens there
    auto offline = net::MakeNetSignInService(settings);
    // The same kept token under the unreachable provider's name.
    std::string error;
    // Tokens are kept per issuer and client, so without this copy the offline service would find
    // none and fail before trying the network.
    ASSERT_TRUE(net::MakeEncryptedFileTokenStore({.issuer = settings.issuer, .clientId = settings.clientId,
                                                  .dataFolder = settings.dataFolder, .deviceId = settings.deviceId,
                                                  .tryKeyring = false})
                    ->Save(*kept, error));
    auto task = offline->SignInSilently();
    ASSERT_TRUE(WaitFor(task));
    // Transport, not Unauthorised: the provider gave no verdict on the token, so it may still be
    // good and has to stay for the next attempt.
    EXPECT_EQ(task->Failure().kind, CloudError::Transport) << task->Failure().message;
    EXPECT_EQ(KeptToken(), kept) << "an unsent token was thrown away";
}

TEST_F(NetServices, ACancelledSignInIsCancelledAndKeepsNothing) {
    // Before SignIn(), because the browser thread reads it when it starts.
    cancelAtProvider = true;
    auto service = net::MakeNetSignInService(settings);
    auto task = service->SignIn();
    ASSERT_TRUE(WaitFor(task));
    // A user who says no at the provider ends the task as cancelled, which the game can tell from
    // a fault.
    EXPECT_TRUE(task->IsCanceled());
    EXPECT_FALSE(KeptToken());
}

TEST_F(NetServices, TheCloudSignInTakesOnlyTheGamesTokensAndTheStoreMapsEveryAnswer) {
    auto cloud = net::MakeNetCloudService(settings);
    auto deps = cloud->CheckAndFixDependencies();
    ASSERT_TRUE(WaitFor(deps));
    EXPECT_EQ(deps->Result(), DependencyStatus::Available);

    // A genuine token from the same provider, but issued to another client. It must be refused,
    // and the refusal must leave no user signed in.
    auto other = cloud->Auth().SignInWithIdToken(nettest::SignIn("tunnel-other").idToken);
    ASSERT_TRUE(WaitFor(other));
    EXPECT_EQ(other->Failure().kind, CloudError::Unauthorised);
    EXPECT_EQ(cloud->Auth().CurrentUser(), nullptr);
    // Before a cloud sign-in nothing is sent.
    const StorageReference registry = cloud->Storage().GetReferenceFromUrl(
        nettest::MakeBucketFolder("services", nettest::SignIn().idToken)).Child("users.txt");
    auto early = cloud->Storage().Download(registry, 1 << 20, {});
    ASSERT_TRUE(WaitFor(early));
    // The same kind as a refused token, though the cause here is that nobody has signed in yet.
    EXPECT_EQ(early->Failure().kind, CloudError::Unauthorised);

    auto ours = cloud->Auth().SignInWithIdToken(nettest::SignIn().idToken);
    ASSERT_TRUE(WaitFor(ours));
    ASSERT_TRUE(ours->Succeeded()) << ours->Failure().message;
    EXPECT_EQ(ours->Result().userId, "player");
    ASSERT_NE(cloud->Auth().CurrentUser(), nullptr);
    EXPECT_EQ(cloud->Auth().CurrentUser()->email, "player@example.org");

    auto missing = cloud->Storage().Download(registry, 1 << 20, {});
    ASSERT_TRUE(WaitFor(missing));
    ASSERT_TRUE(missing->Succeeded()) << missing->Failure().message;
    // A missing object is a successful answer with `found` false, not an error. The registry code
    // relies on this to tell a first use from a failure.
    EXPECT_FALSE(missing->Result().found);

    std::vector<TransferProgress> progress;
    // IfNoneMatch means create and never replace, so there is no version to give.
    UploadRequest create{.content = R"({"users":[]})", .contentType = "text/plain",
                         .condition = UploadRequest::Condition::IfNoneMatch, .version = ""};
    // The callback writes to a local of the test, which therefore reads it only after the upload
    // has ended.
    auto created = cloud->Storage().Upload(registry, create, [&](TransferProgress p) { progress.push_back(p); }, {});
    ASSERT_TRUE(WaitFor(created));
    ASSERT_TRUE(created->Succeeded()) << created->Failure().message;
    ASSERT_FALSE(progress.empty());
    // `{"users":[]}` is 12 bytes long, and the last report has to show all of them sent.
    EXPECT_EQ(progress.back().bytesTransferred, 12);
    EXPECT_EQ(progress.back().totalByteCount, 12);

    auto found = cloud->Storage().Download(registry, 1 << 20, {});
    ASSERT_TRUE(WaitFor(found));
    ASSERT_TRUE(found->Result().found);
    EXPECT_EQ(found->Result().content, R"({"users":[]})");
    EXPECT_EQ(found->Result().contentType, "text/plain");
    // The version as first created. It is used for two writes below: it is current for the first
    // and out of date for the second.
    const std::string version = found->Result().version;

    // The same request that succeeded before now fails, because the object exists.
    auto again = cloud->Storage().Upload(registry, create, {}, {});
    ASSERT_TRUE(WaitFor(again));
    EXPECT_EQ(again->Failure().kind, CloudError::Conflict);
    UploadRequest change{.content = R"({"users":[{"name":"A","emailId":"a@x","highScore":1}]})",
                         .contentType = "text/plain", .condition = UploadRequest::Condition::IfMatch,
                         .version = version};
    auto changed = cloud->Storage().Upload(registry, change, {}, {});
    ASSERT_TRUE(WaitFor(changed));
    EXPECT_TRUE(changed->Succeeded()) << changed->Failure().message;
    // Same content and same version as the write just accepted. That write gave the object a new
    // version, so this one conflicts even though it would change nothing.
    auto stale = cloud->Storage().Upload(registry, change, {}, {});
    ASSERT_TRUE(WaitFor(stale));
    EXPECT_EQ(stale->Failure().kind, CloudError::Conflict);

    struct Case {
        const char* what;
        std::string url;
        std::size_t maxBytes;
        CloudError kind;
    };
    const std::string faults = nettest::Get().faults;
    // Each way a download can go wrong has its own kind. An answer cut short is Transport, since
    // it never fully arrived, while a complete answer with status 500 is BadResponse. The bound of
    // 8 bytes is smaller than the registry written above, and the plain http address is turned
    // down as Unavailable.
    const Case cases[] = {
        {"a server error", faults + "/status500/users/users.txt", 1 << 20, CloudError::BadResponse},
        {"a truncated answer", faults + "/truncated/users/users.txt", 1 << 20, CloudError::Transport},
        {"no answer", faults + "/silent/users/users.txt", 1 << 20, CloudError::Timeout},
        {"past the bound", registry.url, 8, CloudError::TooLarge},
        {"not https", "http://127.0.0.1:1/users/users.txt", 1 << 20, CloudError::Unavailable},
    };
    for (const Case& c : cases) {
        auto task = cloud->Storage().Download(StorageReference{c.url}, c.maxBytes, {});
        ASSERT_TRUE(WaitFor(task)) << c.what;
        EXPECT_TRUE(task->IsFaulted()) << c.what;
        EXPECT_EQ(task->Failure().kind, c.kind) << c.what << ": " << task->Failure().message;
    }

    // Signing out returns the store to its state before the sign-in: the registry still exists,
    // but the download is refused.
    cloud->Auth().SignOut();
    auto afterSignOut = cloud->Storage().Download(registry, 1 << 20, {});
    ASSERT_TRUE(WaitFor(afterSignOut));
    EXPECT_EQ(afterSignOut->Failure().kind, CloudError::Unauthorised);
}

TEST_F(NetServices, ATransferIsCancelledByItsToken) {
    auto cloud = net::MakeNetCloudService(settings);
    auto signIn = cloud->Auth().SignInWithIdToken(nettest::SignIn().idToken);
    ASSERT_TRUE(WaitFor(signIn));
    CancellationTokenSource source;
    settings.transferTimeoutSeconds = 20;
    // This address never answers, so the download cannot finish by itself while the test is
    // cancelling it.
    auto task = cloud->Storage().Download(StorageReference{nettest::Get().faults + "/silent/users/users.txt"}, 1024,
                                          source.Token());
    // Gives the request time to be under way, so that a running transfer is cancelled and not one
    // that has yet to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    source.Cancel();
    ASSERT_TRUE(WaitFor(task, 5));
    // Completion alone would prove little, as a timeout ends the task too; a timeout would be a
    // fault and not a cancellation.
    EXPECT_TRUE(task->IsCanceled());
}

TEST_F(NetServices, PicturesComeOverHttpsOnlyAndBounded) {
    auto pictures = net::MakeNetPictureRequest(settings);
    auto picture = pictures->Fetch(nettest::Get().publicFolder + "/picture.png", 1 << 20, {});
    ASSERT_TRUE(WaitFor(picture));
    ASSERT_TRUE(picture->Succeeded()) << picture->Failure().message;
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(picture->Result().bytes.substr(1, 3), "PNG");
    struct Case {
        std::string url;
        std::size_t maxBytes;
        CloudError kind;
    };
    // The picture is larger than 16 bytes, so the first case stops at the bound. A missing picture
    // is a NotFound failure, unlike a missing object in the store. The last two are turned down
    // for their scheme, so neither plain http nor a local file can be read through a profile's
    // picture address.
    const Case cases[] = {
        {nettest::Get().publicFolder + "/picture.png", 16, CloudError::TooLarge},
        {nettest::Get().publicFolder + "/missing.png", 1 << 20, CloudError::NotFound},
        {"http://127.0.0.1:1/picture.png", 1 << 20, CloudError::Unavailable},
        {"file:///etc/passwd", 1 << 20, CloudError::Unavailable},
    };
    for (const Case& c : cases) {
        auto task = pictures->Fetch(c.url, c.maxBytes, {});
        ASSERT_TRUE(WaitFor(task)) << c.url;
        EXPECT_EQ(task->Failure().kind, c.kind) << c.url << ": " << task->Failure().message;
    }
}

}  // namespace
