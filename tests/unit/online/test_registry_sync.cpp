// The registry synchronisation over the local bucket folder: what the
// account's entry becomes, when "signin" turns 1, and that no other
// player's entry is ever lost.
#include "OnlineFixture.h"

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "online/UsersData.h"
#include "services/LocalFolderStore.h"

using namespace online_test;
using Tolvar::User;
using Tolvar::UsersData;

namespace {

// The exact text written for a newly added account, score 0 included. Several tests compare the
// registry as raw text, so the order of the keys and the missing spaces matter.
const std::string kAna = R"({"name":"Ana","emailId":"ana@example.org","highScore":0})";

// Invalid text fails the test but returns an empty registry, so the caller's comparison still
// runs. Comparing parsed registries checks players, scores and their order, not formatting.
UsersData Parse(const std::string& text) {
    std::string error;
    auto data = UsersData::FromJson(text, error);
    EXPECT_TRUE(data) << error << " in " << text;
    return data.value_or(UsersData{});
}

// Files of this process cannot grow past `bytes` while it lives: a way to
// make a write fail (disk full) that holds for every user, root included.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Ignored before the limit is lowered: the default action of this signal ends the process,
        // whereas with it ignored a write past the limit just returns an error.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // Undone in reverse order: while the low limit holds, the signal must stay ignored, or a
        // late write on another thread would end the process.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A registry of `players` other players.
std::string Players(int players) {
    UsersData data;
    // The index serves as name, address and score, so no two players are the same: Players(2)
    // lists "Player 0" with 0 and "Player 1" with 1.
    for (int i = 0; i < players; ++i)
        data.users.push_back({"Player " + std::to_string(i), "p" + std::to_string(i) + "@example.org", i});
    return data.ToJson();
}

}  // namespace

TEST_F(OnlineTest, EmptyRegistryGainsExactlyTheAccountWithZeroAndSigninTurnsOneAfterTheUpload) {
    WriteAll(RegistryPath(), R"({"users":[]})");
    // A total of 40 that must not reach the registry yet: a new account is entered with 0, and
    // only a later synchronisation raises it.
    engine::Prefs::SetInt(PrefKeys::highscore, 40);
    Bring();
    SignIn("Ana", "ana@example.org");
    EXPECT_EQ(Registry(), R"({"users":[)" + kAna + "]}");
    EXPECT_EQ(Signin(), 1);
    EXPECT_EQ(Count("New user added"), 1);
    EXPECT_EQ(Count("Upload Success"), 1);
    // A fresh sign-in from the login screen opens the menu through "Loading".
    EXPECT_EQ(GameConstants::NextScene, "Start");
    // The local copy is what was uploaded, and the progress reached its size.
    EXPECT_EQ(ReadAll(dir + "/users.txt"), Registry());
    // The size is taken from the finished registry, so the progress line must have reported
    // exactly that many bytes, once, as both sent and total.
    const std::string size = std::to_string(Registry().size());
    EXPECT_EQ(Count("Uploading users.txt: " + size + " out of " + size), 1);
}

TEST_F(OnlineTest, AMissingRegistryIsCreatedWithTheFirstAccount) {
    Bring();
    // Checked after Bring() to show that starting the controller creates nothing; the file comes
    // from the sign-in alone.
    ASSERT_FALSE(fs::exists(RegistryPath()));
    SignIn("Ana", "ana@example.org");
    EXPECT_EQ(Registry(), R"({"users":[)" + kAna + "]}");
    EXPECT_EQ(Signin(), 1);
    // A registry that does not exist yet counts as an empty one, not as a failed download.
    EXPECT_EQ(Count("Downloaded Task is faulty"), 0);
}

TEST_F(OnlineTest, TheAccountsEntryAgainstTheRunningTotal) {
    struct Case {
        const char* what;
        std::string registry;  // before; the account is Ana <ana@example.org>
        int total;             // preference "highscore"
        std::string after;     // the registry after the synchronisation
        bool uploaded;
    };
    const std::string bob = R"({"name":"Bob","emailId":"bob@example.org","highScore":7})";
    // An entry belongs to the account only if both name and address match exactly. Its score then
    // becomes the larger value: 10 against a total of 25 gives 25, while 90 stays. Without a match
    // the account is appended with 0, even though the total is 25.
    const Case cases[] = {
        {"a score below the total is raised", R"({"users":[)" + bob + R"(,{"name":"Ana","emailId":"ana@example.org","highScore":10}]})",
         25, R"({"users":[)" + bob + R"(,{"name":"Ana","emailId":"ana@example.org","highScore":25}]})", true},
        {"an equal score stays", R"({"users":[{"name":"Ana","emailId":"ana@example.org","highScore":25}]})", 25,
         R"({"users":[{"name":"Ana","emailId":"ana@example.org","highScore":25}]})", false},
        {"a higher score stays", R"({"users":[{"name":"Ana","emailId":"ana@example.org","highScore":90}]})", 25,
         R"({"users":[{"name":"Ana","emailId":"ana@example.org","highScore":90}]})", false},
        {"the same address under another name is another account",
         R"({"users":[{"name":"Anna","emailId":"ana@example.org","highScore":50}]})", 25,
         R"({"users":[{"name":"Anna","emailId":"ana@example.org","highScore":50},)" + kAna + "]}", true},
        {"names are compared exactly", R"({"users":[{"name":"ana","emailId":"ana@example.org","highScore":50}]})", 25,
         R"({"users":[{"name":"ana","emailId":"ana@example.org","highScore":50},)" + kAna + "]}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartFresh();
        WriteAll(RegistryPath(), c.registry);
        // Must come after StartFresh(), which begins a new run with its own store, and before the
        // sign-in, whose synchronisation reads the total.
        engine::Prefs::SetInt(PrefKeys::highscore, c.total);
        Bring();
        SignIn("Ana", "ana@example.org");
        EXPECT_EQ(Parse(Registry()), Parse(c.after));
        EXPECT_EQ(Count("Upload Success"), c.uploaded ? 1 : 0);
        if (!c.uploaded) {
            // The raw text is compared here: parsed registries would also be equal after a
            // needless rewrite in another format.
            EXPECT_EQ(Registry(), c.registry) << "not written at all";
        }
        // Found or uploaded: signed in either way.
        EXPECT_EQ(Signin(), 1);
    }
}

TEST_F(OnlineTest, FindingTheAccountSetsSigninBeforeAnyUpload) {
    WriteAll(RegistryPath(), R"({"users":[{"name":"Ana","emailId":"ana@example.org","highScore":1}]})");
    engine::Prefs::SetInt(PrefKeys::highscore, 5);
    Bring();
    // The steps of SignIn() are written out because that helper waits until the synchronisation
    // has ended, and this test has to stop in the middle of it.
    manager->OnSignInWithGoogle();
    signIn->Complete("Ana", "ana@example.org");
    // Stops in the first frame that shows the log line. The score of 1 is below the total of 5, so
    // an upload must still follow, and Settle() lets it finish.
    ASSERT_TRUE(RunUntil([&] { return Count("User already exists") == 1; }));
    EXPECT_EQ(Signin(), 1);
    EXPECT_EQ(Count("Upload Success"), 0) << "found first, uploaded after";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Count("Upload Success"), 1);
}

TEST_F(OnlineTest, ANewAccountGetsItsTotalAtTheNextSynchronisation) {
    engine::Prefs::SetInt(PrefKeys::highscore, 30);
    Bring();
    SignIn("Ana", "ana@example.org");
    // The first synchronisation only adds the account; the next one finds it and raises 0 to the
    // total of 30.
    EXPECT_EQ(Parse(Registry()).users, (std::vector<User>{{"Ana", "ana@example.org", 0}}));
    manager->UpdateHighScore();  // the next online game over
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Parse(Registry()).users, (std::vector<User>{{"Ana", "ana@example.org", 30}}));
}

TEST_F(OnlineTest, AGuestAddsAndUploadsNothing) {
    const std::string before = R"({"users":[{"name":"Bob","emailId":"bob@example.org","highScore":7}]})";
    WriteAll(RegistryPath(), before);
    engine::Prefs::SetInt(PrefKeys::highscore, 99);
    Bring();
    manager->UpdateHighScore();
    // Waits even though nothing should be sent, so that an upload started by mistake would have
    // reached the file before it is compared.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Registry(), before);
    EXPECT_EQ(Count("Upload Success"), 0);
    EXPECT_EQ(Count("New user added"), 0);
    EXPECT_EQ(Signin(), 0);
}

TEST_F(OnlineTest, ARegistryThatIsNotJsonStopsTheSynchronisationUntouched) {
    // Text cut off in the middle, a page that is not JSON, an object where the list belongs, and a
    // score that is a string. The last two are valid JSON of the wrong shape and must be refused
    // as well, since uploading over them would replace whatever the file held.
    for (const std::string& bad : {std::string("{\"users\":[{\"name\":"), std::string("<html>busy</html>"),
                                  std::string(R"({"users":{"name":"Bob"}})"),
                                  std::string(R"({"users":[{"name":"Bob","highScore":"many"}]})")}) {
        SCOPED_TRACE(bad);
        StartFresh();
        WriteAll(RegistryPath(), bad);
        Bring();
        SignIn("Ana", "ana@example.org");
        EXPECT_EQ(Registry(), bad);
        EXPECT_EQ(Count("Upload Success"), 0);
        EXPECT_EQ(Count("The registry is not valid"), 1);
        EXPECT_EQ(Signin(), 0);
    }
}

TEST_F(OnlineTest, AFailedDownloadEndsWithTheLogLinesAndSigninZero) {
    WriteAll(RegistryPath(), R"({"users":[]})");
    // Starts at 1, so the 0 expected at the end shows that the failed download reset it.
    engine::Prefs::SetInt(PrefKeys::signin, 1);
    Bring();
    // Signed out of the cloud behind the controller's back: the store refuses.
    manager->DisplayName = "Ana";
    // Name and address are set directly, so the controller takes itself for signed in while the
    // cloud has seen no sign-in and refuses the download.
    manager->EmailId = "ana@example.org";
    manager->UpdateHighScore();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Count("Downloaded Task is faulty: not signed in to the cloud"), 1);
    EXPECT_EQ(Signin(), 0);
    EXPECT_EQ(Registry(), R"({"users":[]})");
}

// --- Lost updates ---

namespace {

/// Storage that lets another device write the registry just before each of
/// the first `meddles` uploads, as a device on another machine would.
class MeddledStorage : public CloudStorage {
public:
    MeddledStorage(CloudStorage& inner, LocalFolderStore& direct, int meddles)
        : inner_(inner), direct_(direct), meddles_(meddles) {}
    CloudTaskPtr<StoredObject> Download(const StorageReference& ref, std::size_t maxBytes,
                                        CancellationToken cancel) override {
        return inner_.Download(ref, maxBytes, cancel);
    }
    CloudTaskPtr<UploadResult> Upload(const StorageReference& ref, UploadRequest request,
                                      std::function<void(TransferProgress)> progress,
                                      CancellationToken cancel) override {
        if (meddled < meddles_) {
            ++meddled;
            // At most 1 MiB is read. The loop runs no frames, so it relies on the store finishing
            // its work on a thread of its own.
            auto current = direct_.Download(ref, 1 << 20, {});
            while (!current->IsCompleted()) std::this_thread::yield();
            std::string error;
            UsersData data = current->Result().found ? *UsersData::FromJson(current->Result().content, error) : UsersData{};
            // The number of the interference serves as name and score, so the tests can tell the
            // entries apart: "Other1" with 1, then "Other2" with 2.
            data.users.push_back({"Other" + std::to_string(meddled), "other@example.org", meddled});
            // Written without a condition, so it succeeds whatever version is stored and makes the
            // caller's version out of date.
            UploadRequest other{data.ToJson(), "text/plain", UploadRequest::Condition::None, ""};
            auto done = direct_.Upload(ref, other, nullptr, {});
            while (!done->IsCompleted()) std::this_thread::yield();
        }
        // The caller's request goes on unchanged, with the condition from its earlier download.
        // After an interference that condition no longer holds, so the upload is refused as a
        // conflict.
        return inner_.Upload(ref, std::move(request), std::move(progress), cancel);
    }
    int meddled = 0;

private:
    CloudStorage& inner_;
    LocalFolderStore& direct_;
    int meddles_;
};

class MeddledCloud : public CloudService {
public:
    // The parameter has been moved from by the time the other members are built, so they use
    // inner_. This works because members are initialised in the order of their declaration: inner_
    // must stay first, and direct_ must stay before storage_, which keeps a reference to it.
    MeddledCloud(std::shared_ptr<LocalCloudService> inner, int meddles)
        : inner_(std::move(inner)), direct_(inner_->bucketFolder()), storage_(inner_->Storage(), direct_, meddles) {}
    CloudTaskPtr<DependencyStatus> CheckAndFixDependencies() override { return inner_->CheckAndFixDependencies(); }
    // Sign-in goes to the wrapped service, so its storage knows the account when the wrapped
    // uploads arrive.
    CloudAuth& Auth() override { return inner_->Auth(); }
    CloudStorage& Storage() override { return storage_; }
    MeddledStorage& meddled() { return storage_; }

private:
    std::shared_ptr<LocalCloudService> inner_;
    LocalFolderStore direct_;
    MeddledStorage storage_;
};

}  // namespace

TEST_F(OnlineTest, AConflictIsDownloadedAgainReappliedAndRetried) {
    // Two interferences spoil the first two attempts and the third goes through. Ana comes last in
    // the result because she is added anew to each fresh download, behind Other1 and Other2.
    auto meddled = std::make_shared<MeddledCloud>(cloud, 2);
    Bring(meddled);
    SignIn("Ana", "ana@example.org");
    EXPECT_EQ(meddled->meddled().meddled, 2);
    EXPECT_EQ(Count("The registry changed meanwhile"), 2);
    EXPECT_EQ(Count("Upload Success"), 1);
    EXPECT_EQ(Parse(Registry()).users, (std::vector<User>{{"Other1", "other@example.org", 1},
                                                          {"Other2", "other@example.org", 2},
                                                          {"Ana", "ana@example.org", 0}}));
    EXPECT_EQ(Signin(), 1);
}

TEST_F(OnlineTest, ConflictsWithoutEndGiveUpAfterTheLastAttemptKeepingTheOthers) {
    // Far more interferences than attempts, so no attempt can succeed. Each attempt lets one other
    // player in, which is why the registry ends with exactly kMaxUploadAttempts entries and
    // without Ana.
    auto meddled = std::make_shared<MeddledCloud>(cloud, 1000);
    Bring(meddled);
    SignIn("Ana", "ana@example.org");
    EXPECT_EQ(meddled->meddled().meddled, FirebaseManager::kMaxUploadAttempts);
    EXPECT_EQ(Count("this synchronisation gives up"), 1);
    UsersData data = Parse(Registry());
    ASSERT_EQ(data.users.size(), std::size_t(FirebaseManager::kMaxUploadAttempts));
    EXPECT_EQ(data.Find("Ana", "ana@example.org"), nullptr);
    EXPECT_EQ(Signin(), 0);
}

TEST_F(OnlineTest, SynchronisationsOfOneProcessRunOneAfterAnother) {
    engine::Prefs::SetInt(PrefKeys::highscore, 12);
    Bring();
    manager->OnSignInWithGoogle();
    signIn->Complete("Ana", "ana@example.org");
    // Waits until the first synchronisation is pending but not finished; only then does the next
    // call show that a second one queues behind it.
    ASSERT_TRUE(RunUntil([&] { return manager->PendingSynchronisations() == 1; }));
    // A game over while the sign-in's synchronisation runs.
    manager->UpdateHighScore();
    EXPECT_EQ(manager->PendingSynchronisations(), 2);
    ASSERT_TRUE(Settle());
    // The second read what the first wrote: added, then raised.
    EXPECT_EQ(Parse(Registry()).users, (std::vector<User>{{"Ana", "ana@example.org", 12}}));
    EXPECT_EQ(Count("Upload Success"), 2);
    // Run side by side, both would have started from the same missing registry and one would have
    // met a conflict. In sequence the first adds Ana with 0 and the second raises her to 12, hence
    // two uploads.
    EXPECT_EQ(Count("The registry changed meanwhile"), 0);
}

TEST_F(OnlineTest, DevicesWritingTheBucketAllTheTimeLoseNoEntry) {
    // Other devices, each with its own store on the same folder, add their
    // players with the same conditional writes while this one signs in.
    std::atomic<bool> stop{false};
    std::vector<std::thread> devices;
    std::atomic<int> added{0};
    const int kDevices = 6, kEach = 4;
    for (int d = 0; d < kDevices; ++d) {
        devices.emplace_back([&, d] {
            LocalFolderStore store(bucketFolder);
            StorageReference ref = StorageReference{"local://test/users"}.Child("users.txt");
            // The index moves on only after a successful upload. A refused one downloads again and
            // retries the same player, so each device ends with exactly kEach entries.
            for (int i = 0; i < kEach;) {
                auto got = store.Download(ref, 1 << 20, {});
                while (!got->IsCompleted()) std::this_thread::yield();
                std::string error;
                UsersData data = got->Result().found ? *UsersData::FromJson(got->Result().content, error) : UsersData{};
                data.users.push_back({"P" + std::to_string(d) + "-" + std::to_string(i), "p@example.org", i});
                // With a registry present, the upload holds only if the version is still the one
                // downloaded; without one, only if nobody has created it since. Either way a write
                // based on old contents is refused instead of dropping someone's entry.
                UploadRequest req{data.ToJson(), "text/plain",
                                  got->Result().found ? UploadRequest::Condition::IfMatch
                                                      : UploadRequest::Condition::IfNoneMatch,
                                  got->Result().version};
                auto put = store.Upload(ref, req, nullptr, {});
                while (!put->IsCompleted()) std::this_thread::yield();
                if (put->Succeeded()) {
                    ++i;
                    ++added;
                }
            }
        });
    }
    Bring();
    SignIn("Ana", "ana@example.org");
    // The devices must be finished before the count. It also leaves nobody to compete with, so the
    // extra synchronisation below cannot lose again.
    for (auto& t : devices) t.join();
    // The test's frames run faster than real time, so on a loaded machine
    // the devices can outlast every attempt; the synchronisation then gives
    // up, as it should, and the next one adds the player.
    if (Count("this synchronisation gives up") > 0) {
        manager->UpdateHighScore();
        ASSERT_TRUE(Settle());
    }
    UsersData data = Parse(Registry());
    // 6 devices with 4 players each, plus Ana, make 25.
    EXPECT_EQ(data.users.size(), std::size_t(kDevices * kEach + 1));
    EXPECT_NE(data.Find("Ana", "ana@example.org"), nullptr);
    for (int d = 0; d < kDevices; ++d)
        for (int i = 0; i < kEach; ++i)
            EXPECT_NE(data.Find("P" + std::to_string(d) + "-" + std::to_string(i), "p@example.org"), nullptr);
    stop = true;
}

// --- The stand-alone upload ---

TEST_F(OnlineTest, TheStandAloneUploadMergesTheLocalCopyIntoTheRegistry) {
    WriteAll(RegistryPath(), R"({"users":[{"name":"Bob","emailId":"bob@example.org","highScore":12},)"
                             R"({"name":"Cy","emailId":"cy@example.org","highScore":3}]})");
    Bring();
    SignIn("Ana", "ana@example.org");
    // An old local copy: Bob lower than in the cloud, Cy missing, Dee only here.
    WriteAll(dir + "/users.txt", R"({"users":[{"name":"Bob","emailId":"bob@example.org","highScore":5},)"
                                 R"({"name":"Dee","emailId":"dee@example.org","highScore":40}]})");
    // The merge keeps the higher score and drops nobody: Bob stays at 12 against the local 5, Cy
    // and Ana stay although the local copy lacks them, and Dee is appended with 40.
    manager->UploadFileToFirebase();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Parse(Registry()).users, (std::vector<User>{{"Bob", "bob@example.org", 12},
                                                          {"Cy", "cy@example.org", 3},
                                                          {"Ana", "ana@example.org", 0},
                                                          {"Dee", "dee@example.org", 40}}));
}

TEST_F(OnlineTest, TheStandAloneUploadWithoutALocalCopyCreatesItWithTheAccount) {
    Bring();
    SignIn("Ana", "ana@example.org");
    // Both files are removed only after the sign-in, because its synchronisation writes them. The
    // account is still signed in, so the upload can enter Ana again from nothing.
    fs::remove(dir + "/users.txt");
    fs::remove(RegistryPath());
    manager->UploadFileToFirebase();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Count("File Created at:" + dir + "/users.txt"), 1);
    EXPECT_EQ(Registry(), R"({"users":[)" + kAna + "]}");
}

TEST_F(OnlineTest, ALocalCopyThatCannotBeWrittenStopsTheSynchronisationAndTheRegistryKeepsEveryone) {
    // The change is made on the local copy and the local copy is uploaded:
    // an older copy left in place by a failed write must never be sent.
    const std::string stale = R"({"users":[{"name":"Dee","emailId":"dee@example.org","highScore":40}]})";
    struct Case {
        const char* what;
        bool standAlone;    // the login screen's upload, after a first synchronisation
        int extraBytes;     // the limit, over the registry's size; negative: below it
        bool listed;        // Ana is listed with 0 while her total is 50
    };
    // The limit decides which write fails. At 2000 bytes below the registry's size, not even the
    // plain copy fits. With 10 to spare the copy fits, but Ana's entry with its comma needs 57
    // more. With 0 to spare the copy just fits, but raising her score from 0 to 50 adds one digit
    // too many.
    for (const Case& c : {Case{"the downloaded registry cannot replace the local copy", false, -2000, false},
                          Case{"the account cannot be added to the local copy", false, 10, false},
                          Case{"the raised score cannot be written to the local copy", false, 0, true},
                          Case{"the merged registry cannot replace the local copy", true, -2000, false}}) {
        SCOPED_TRACE(c.what);
        StartFresh();
        std::string registry = Players(60);
        // Cuts off the closing "]}" and puts it back behind Ana's entry, leaving the other 60
        // players as they were.
        if (c.listed) registry = registry.substr(0, registry.size() - 2) + "," + kAna + "]}";
        WriteAll(RegistryPath(), registry);
        engine::Prefs::SetInt(PrefKeys::highscore, 50);
        Bring();
        if (c.standAlone) SignIn("Ana", "ana@example.org");
        // Placed after the sign-in, which writes this file itself. Uploading it would leave only
        // Dee in the registry and lose the 60 players.
        WriteAll(dir + "/users.txt", stale);
        const std::string before = Registry();
        const int signinBefore = Signin();
        // The stand-alone case has already uploaded once while signing in; clearing the log keeps
        // that success out of the count below.
        engine::Log::Clear();
        {
            // The sum is formed as int, since the extra may be negative. The synchronisation has
            // to end inside this block, so that its writes meet the limit, and the block closes
            // before the results are read.
            FileSizeLimit limit(rlim_t(int(before.size()) + c.extraBytes));
            if (c.standAlone) {
                manager->UploadFileToFirebase();
                ASSERT_TRUE(Settle());
            } else {
                SignIn("Ana", "ana@example.org");
            }
        }
        EXPECT_EQ(Registry(), before);
        EXPECT_EQ(Count("Upload Success"), 0);
        // Finding the account still counts as registered.
        EXPECT_EQ(Signin(), c.listed ? 1 : signinBefore);
    }
}
