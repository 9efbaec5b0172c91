// The account controller's registry synchronisation over the networked
// services, against the real provider and Apache store.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "game/GameConstants.h"
#include "online/FirebaseManager.h"
#include "online/UsersData.h"
#include "services/net/NetServices.h"
#include "tests/net/NetServers.h"
#include "tests/unit/game/GameTestEnvironment.h"

namespace {

using Tolvar::FirebaseManager;

// Another device that writes the registry just before each of the first
// `times` uploads of this one, so that this one's conditional upload meets a
// real 412 from the store.
class RivalDevice : public CloudService, public CloudStorage {
public:
    // `own` serves the device under test and `rival` does the interfering writes. They must be
    // separate services, and `rival` must already be signed in when the first upload comes.
    RivalDevice(std::shared_ptr<CloudService> own, std::shared_ptr<CloudService> rival, int times)
        : own(std::move(own)), rival(std::move(rival)), times(times) {}
    CloudTaskPtr<DependencyStatus> CheckAndFixDependencies() override { return own->CheckAndFixDependencies(); }
    CloudAuth& Auth() override { return own->Auth(); }
    // Returning itself puts this class between the controller and the store: downloads pass
    // straight through, uploads go by way of the rival.
    CloudStorage& Storage() override { return *this; }
    CloudTaskPtr<StoredObject> Download(const StorageReference& ref, std::size_t maxBytes,
                                        CancellationToken cancel) override {
        return own->Storage().Download(ref, maxBytes, cancel);
    }
    CloudTaskPtr<UploadResult> Upload(const StorageReference& ref, UploadRequest request,
                                      std::function<void(TransferProgress)> progress,
                                      CancellationToken cancel) override {
        // Counted before the write, so the names run from rival1. Once `times` is reached uploads
        // pass untouched, which lets the controller's retry succeed in the end.
        if (written < times) {
            ++written;
            // Returns when the rival's write has ended. The version in `request` was read before
            // that, so it is out of date by the time the request is forwarded.
            AddRival(ref, "rival" + std::to_string(written));
        }
        return own->Storage().Upload(ref, std::move(request), std::move(progress), cancel);
    }
    int written = 0;

private:
    // Blocks without running engine frames, so it suits the rival's own tasks and not something
    // that needs the game to advance.
    template <class T>
    static void Wait(const CloudTaskPtr<T>& task) {
        while (!task->IsCompleted()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The same read, append and conditional write as a real device makes. The entry goes to the
    // end of the list, so the order in the registry shows who wrote first.
    void AddRival(const StorageReference& ref, const std::string& name) {
        auto read = rival->Storage().Download(ref, 1 << 20, {});
        Wait(read);
        std::string error;
        auto data = Tolvar::UsersData::FromJson(read->Result().found ? read->Result().content : "", error);
        data->users.push_back({name, name + "@example.org", 7});
        UploadRequest write{.content = data->ToJson(), .contentType = "text/plain",
                            .condition = read->Result().found ? UploadRequest::Condition::IfMatch
                                                              : UploadRequest::Condition::IfNoneMatch,
                            .version = read->Result().version};
        auto up = rival->Storage().Upload(ref, write, {}, {});
        Wait(up);
        // Had this write failed, the upload that follows would meet no conflict and the test would
        // prove nothing.
        EXPECT_TRUE(up->Succeeded()) << up->Failure().message;
    }
    std::shared_ptr<CloudService> own;
    std::shared_ptr<CloudService> rival;
    int times;
};

class NetRegistry : public game_test::GameTestEnvironment {
protected:
    NetRegistry() : GameTestEnvironment("net-registry") {}

    // The base goes first: Prepare() uses the folder `dir`, which comes from it.
    void SetUp() override {
        GameTestEnvironment::SetUp();
        Prepare();
    }
    // The browser thread is waited for before the environment goes away. The log's quiet flag is
    // global, so it is put back for the tests that follow.
    void TearDown() override {
        manager = nullptr;
        if (browser.valid()) browser.wait();
        GameTestEnvironment::TearDown();
        engine::Log::SetQuiet(false);
    }
    void Prepare() {
        engine::Log::SetQuiet(true);
        // The tests count log lines, so each run has to start from an empty log.
        engine::Log::Clear();
        // The controller's scene changes need scenes of these names to exist; empty builders are
        // enough here.
        for (const char* name : {"Loading", "Start", "Splash", "Login"}) engine::SceneManager::Register(name, [] {});
        // Starting from the defaults keeps one table case's client and timeout out of the next.
        settings = {};
        settings.issuer = nettest::Get().issuer;
        settings.clientId = "tunnel-test";
        settings.bucket = nettest::Get().store;
        settings.caFile = nettest::Get().caFile;
        settings.dataFolder = dir;
        settings.deviceId = "test-machine";
        settings.tryKeyring = false;
        settings.browserTimeoutSeconds = 20;
        settings.transferTimeoutSeconds = 5;
        // Started on a thread because the test has to go on running frames while the browser talks
        // to the provider. The future is kept so that the end of a run can wait for it.
        settings.openBrowser = [this](const std::string& url) {
            browser = std::async(std::launch::async, [url] { return nettest::Browse(url, true); });
        };
    }
    /// A new run for the next case of a table.
    void StartFresh() {
        // The order matters: the pointer is dropped and the browser finished before the old run
        // stops, and Prepare() comes after StartRun() because it fills the new run's log, scenes
        // and settings.
        manager = nullptr;
        if (browser.valid()) browser.wait();
        Boot::Stop();
        StartRun();
        Prepare();
    }

    // Creates the controller over services built from `settings` as they are now, so a test
    // changes the settings before this call. Without `cloud` it gets the plain networked service.
    FirebaseManager* Bring(const std::string& bucket, std::shared_ptr<CloudService> cloud = nullptr) {
        manager = FirebaseManager::Create(net::MakeNetSignInService(settings),
                                          cloud ? cloud : net::MakeNetCloudService(settings),
                                          net::MakeNetPictureRequest(settings));
        // Set before the first frame runs, so that the synchronisation finds the test's own
        // folder.
        manager->myStorageBucket = bucket;
        EXPECT_TRUE(RunUntil([&] { return manager->Initialized(); }));
        return manager;
    }
    // Runs the game until `done` holds. The condition is tested before each frame, so one that
    // already holds costs no frame, and once more after the deadline. Each frame is given 1/60 s
    // of game time, however long it really took.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            engine::Engine::Frame(1 / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    /// The login button, the browser, the cloud sign-in and the synchronisation it starts.
    void SignInAndSettle() {
        // The steps run in a fixed order: the provider's sign-in fills the name, the cloud sign-in
        // follows, and then the synchronisation runs.
        manager->OnSignInWithGoogle();
        ASSERT_TRUE(RunUntil([&] { return !manager->DisplayName.empty(); })) << Log();
        // The cloud sign-in, which starts the synchronisation when it succeeds.
        ASSERT_TRUE(RunUntil([&] { return Count("Signed in to the cloud") + Count("Sign In Error") > 0; })) << Log();
        // Two frames let the synchronisation begin. Without them the count of pending ones could
        // still be 0 because none had started, and the wait below would end too early.
        engine::Engine::RunFrames(2);
        ASSERT_TRUE(RunUntil([&] { return manager->PendingSynchronisations() == 0; })) << Log();
    }
    // Reads the registry through a service of its own with its own sign-in, so the answer comes
    // from the store and not from anything the controller remembers. A failed read is recorded as
    // a test failure and gives an empty registry.
    Tolvar::UsersData Registry(const std::string& bucket) {
        auto cloud = net::MakeNetCloudService(settings);
        auto auth = cloud->Auth().SignInWithIdToken(nettest::SignIn().idToken);
        RunUntil([&] { return auth->IsCompleted(); });
        auto read = cloud->Storage().Download(StorageReference{bucket + "/users.txt"}, 1 << 20, {});
        RunUntil([&] { return read->IsCompleted(); });
        EXPECT_TRUE(read->Succeeded() && read->Result().found) << read->Failure().message;
        std::string error;
        auto data = Tolvar::UsersData::FromJson(read->Succeeded() ? read->Result().content : "", error);
        return data ? *data : Tolvar::UsersData{};
    }
    static int Signin() { return engine::Prefs::GetInt(PrefKeys::signin, 0); }
    // Counts lines, not occurrences: each comparison adds 0 or 1, so a line holding the fragment
    // twice counts once.
    static int Count(const std::string& fragment) {
        int n = 0;
        for (const std::string& line : engine::Log::Lines()) n += line.find(fragment) != std::string::npos;
        return n;
    }
    static std::string Log() {
        std::string all;
        for (const std::string& line : engine::Log::Lines()) all += line + "\n";
        return all;
    }

    net::NetSettings settings;
    std::future<nettest::BrowserRun> browser;
    // Not owned here. It belongs to one run and is set to null before that run is stopped.
    FirebaseManager* manager = nullptr;
};

TEST_F(NetRegistry, ASignInRegistersTheAccountAndAGameOverRaisesItsTotal) {
    // A folder of its own means that the registry does not exist yet, so the sign-in has to create
    // it.
    const std::string bucket = nettest::MakeBucketFolder("registry", nettest::SignIn().idToken);
    Bring(bucket);
    SignInAndSettle();
    auto data = Registry(bucket);
    ASSERT_EQ(data.users.size(), 1u) << Log();
    EXPECT_EQ(data.users[0].name, "Street Player");
    EXPECT_EQ(data.users[0].emailId, "player@example.org");
    EXPECT_EQ(data.users[0].highScore, 0);
    EXPECT_EQ(Signin(), 1);
    EXPECT_EQ(Count("Upload Success"), 1);
    EXPECT_EQ(Count("player@example.org"), 0) << "an e-mail address in the log unmasked";

    // The new total is put in the preferences first, because UpdateHighScore() is given no value
    // and has to find it there.
    engine::Prefs::SetInt(PrefKeys::highscore, 42);
    manager->UpdateHighScore();
    engine::Engine::RunFrames(2);
    ASSERT_TRUE(RunUntil([&] { return manager->PendingSynchronisations() == 0; }));
    data = Registry(bucket);
    // Still one user: the second synchronisation changed the account's entry instead of adding
    // another.
    ASSERT_EQ(data.users.size(), 1u);
    EXPECT_EQ(data.users[0].highScore, 42);
    // The log was not cleared in between, so this is the sign-in's upload plus this one.
    EXPECT_EQ(Count("Upload Success"), 2);
}

TEST_F(NetRegistry, AnUploadThatMeetsAnotherDevicesWriteIsReadAgainAndRetried) {
    const std::string bucket = nettest::MakeBucketFolder("conflict", nettest::SignIn().idToken);
    // Signed in before the controller exists, since RivalDevice uses it in the middle of the
    // controller's first upload.
    auto rival = net::MakeNetCloudService(settings);
    auto auth = rival->Auth().SignInWithIdToken(nettest::SignIn().idToken);
    ASSERT_TRUE(RunUntil([&] { return auth->IsCompleted(); }));
    // With 2 rival writes the controller uploads three times: the first meets rival1, the second
    // meets rival2, and the third goes through. That gives the two conflicts and the one success
    // counted below.
    auto cloud = std::make_shared<RivalDevice>(net::MakeNetCloudService(settings), rival, 2);
    Bring(bucket, cloud);
    SignInAndSettle();
    EXPECT_EQ(cloud->written, 2);
    EXPECT_EQ(Count("The registry changed meanwhile"), 2) << Log();
    EXPECT_EQ(Count("Upload Success"), 1);
    EXPECT_EQ(Signin(), 1);
    const auto data = Registry(bucket);
    ASSERT_EQ(data.users.size(), 3u) << "an entry was lost";
    // The order follows from the retries: both rivals were in the registry before the controller's
    // upload was accepted.
    EXPECT_EQ(data.users[0].name, "rival1");
    EXPECT_EQ(data.users[1].name, "rival2");
    EXPECT_EQ(data.users[2].name, "Street Player");
}

TEST_F(NetRegistry, EveryFailureOfTheStoreEndsTheSynchronisationWithoutAChange) {
    const std::string faults = nettest::Get().faults;
    struct Case {
        const char* what;
        std::string bucket;
        std::string clientId;  ///< a client the store does not accept gives 401
        // Seconds for one transfer; short for the silent store, whose case can end in no other way
        // than by running out of time.
        double timeout;
    };
    const Case cases[] = {
        {"401", nettest::MakeBucketFolder("unauthorised", nettest::SignIn().idToken), "tunnel-test-es", 5},
        {"500", faults + "/status500/users", "tunnel-test", 5},
        {"a timeout", faults + "/silent/users", "tunnel-test", 1},
        {"a truncated answer", faults + "/truncated/users", "tunnel-test", 5},
    };
    bool first = true;
    for (const Case& c : cases) {
        // SetUp() has already prepared the first case.
        if (!first) StartFresh();
        first = false;
        // After StartFresh(), which resets the settings, and before Bring(), which builds the
        // services from them.
        settings.clientId = c.clientId;
        settings.transferTimeoutSeconds = c.timeout;
        Bring(c.bucket);
        manager->webClientId = c.clientId;
        manager->configuration.webClientId = c.clientId;
        SignInAndSettle();
        // One failed download and no upload. A failure must not pass for a missing registry, or
        // the controller would write a list holding just this account over everyone's entries.
        EXPECT_EQ(Count("Downloaded Task is faulty: "), 1) << c.what << "\n" << Log();
        EXPECT_EQ(Count("Uploading"), 0) << c.what;
        EXPECT_EQ(Count("Upload Success"), 0) << c.what;
        EXPECT_EQ(Signin(), 0) << c.what;
    }
    // The 401 store was left as it was: still no registry.
    auto cloud = net::MakeNetCloudService(settings);
    // Back to the client the store accepts; the first case's own client would get 401 here too and
    // show nothing about the folder.
    settings.clientId = "tunnel-test";
    auto ours = net::MakeNetCloudService(settings);
    auto auth = ours->Auth().SignInWithIdToken(nettest::SignIn().idToken);
    ASSERT_TRUE(RunUntil([&] { return auth->IsCompleted(); }));
    auto read = ours->Storage().Download(StorageReference{cases[0].bucket + "/users.txt"}, 1 << 20, {});
    ASSERT_TRUE(RunUntil([&] { return read->IsCompleted(); }));
    ASSERT_TRUE(read->Succeeded());
    EXPECT_FALSE(read->Result().found);
}

TEST_F(NetRegistry, APictureThatIsNotAnImageIsRejected) {
    Bring(nettest::Get().store);
    struct Case {
        std::string file;
        bool delivered;
    };
    for (const Case& c : {Case{"not-a-picture.png", false}, Case{"picture.png", true}}) {
        manager->profileSprite = nullptr;
        manager->ProfileURL = nettest::Get().publicFolder + "/" + c.file;
        bool called = false;
        engine::TexturePtr got;
        manager->GetProfileSprite([&](engine::TexturePtr t) {
            called = true;
            got = t;
        });
        // The log keeps the first case's rejection, so the wait compares with the count so far.
        // For the second picture the count stands at 1, and an old line cannot end the wait.
        const int rejected = Count("The profile picture was rejected");
        RunUntil([&] { return called || Count("The profile picture was rejected") > rejected; }, 10);
        EXPECT_EQ(bool(got), c.delivered) << c.file << "\n" << Log();
    }
    // One rejection over both cases: the real picture added none.
    EXPECT_EQ(Count("The profile picture was rejected"), 1) << Log();
}

}  // namespace
