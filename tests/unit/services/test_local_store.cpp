// The local bucket folder: the storage semantics the registry relies on
// (not found apart from errors, versions, conditional writes, content type,
// bounds, progress, cancellation) and the paths it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/MainThread.h"
#include "services/LocalAccounts.h"
#include "services/LocalCloudService.h"
#include "services/LocalFolderStore.h"

namespace {

namespace fs = std::filesystem;

// Waits for a task and keeps it alive, so the reference stays valid for the
// rest of the test whatever the caller held.
template <class T>
const CloudTask<T>& Wait(const CloudTaskPtr<T>& task) {
    // One list exists for each result type and nothing is taken out of it, so a task handed in as
    // a temporary, as in Wait(store->Upload(...)), outlives the statement that made it.
    static std::vector<std::shared_ptr<CloudTaskBase>> kept;
    kept.push_back(task);
    // Polls with up to 5000 sleeps of 1 ms, so a task that hangs fails the expectation after some
    // five seconds instead of blocking the run. The reference is returned even then, and the
    // caller's own checks decide what follows.
    for (int i = 0; i < 5000 && !task->IsCompleted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(task->IsCompleted());
    return *task;
}

// Gives each test a store over a folder of its own, plus one reference, ref, that most tests read
// and write. State passes between steps of a test through the files on disk, not through the
// fixture.
class LocalStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name both go into the folder name, so tests running at the
        // same time in separate processes do not write into each other's files.
        folder = (fs::temp_directory_path() / ("local-store-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        // Removed before use as well as after it, because a run that crashed skips TearDown and
        // its process id can come round again.
        fs::remove_all(folder);
        store = std::make_unique<LocalFolderStore>(folder);
    }
    void TearDown() override {
        // The store is released before its folder is deleted, so that no live store points at a
        // directory that has gone.
        store.reset();
        fs::remove_all(folder);
        engine::MainThread::Clear();
    }
    // Uploads to ref and expects success, so it suits setting the scene and not the writes that
    // ought to be refused. After a failure it returns an empty UploadResult, which lets the test
    // run on and report the rest.
    UploadResult Put(const std::string& content, UploadRequest::Condition condition = UploadRequest::Condition::None,
                     const std::string& version = "") {
        auto& t = Wait(store->Upload(ref, {content, "text/plain", condition, version}, nullptr, {}));
        EXPECT_TRUE(t.Succeeded()) << t.Failure().message;
        return t.Succeeded() ? t.Result() : UploadResult{};
    }

    std::string folder;
    std::unique_ptr<LocalFolderStore> store;
    StorageReference ref = StorageReference{"local://bucket/users"}.Child("users.txt");
};

TEST_F(LocalStoreTest, AMissingObjectIsFoundFalseNotAFailure) {
    // Absence is reported in the result, with found false and an empty version, and the task
    // itself succeeds. A caller can thus tell "nothing stored yet" from a read that went wrong.
    auto& t = Wait(store->Download(ref, 1024, {}));
    ASSERT_TRUE(t.Succeeded());
    EXPECT_FALSE(t.Result().found);
    EXPECT_EQ(t.Result().version, "");
}

TEST_F(LocalStoreTest, AnUploadIsReadBackWithItsVersionAndContentType) {
    UploadResult put = Put(R"({"users":[]})");
    EXPECT_TRUE(fs::is_regular_file(folder + "/users/users.txt"));
    auto& t = Wait(store->Download(ref, 1024, {}));
    ASSERT_TRUE(t.Succeeded());
    EXPECT_TRUE(t.Result().found);
    EXPECT_EQ(t.Result().content, R"({"users":[]})");
    EXPECT_EQ(t.Result().contentType, "text/plain");
    EXPECT_EQ(t.Result().version, put.version);
    // The version can be worked out from the content alone. A reader who knows the bytes can
    // compute the version to expect without asking the store, which ConditionalWrites relies on.
    EXPECT_EQ(put.version, LocalFolderStore::VersionOf(R"({"users":[]})"));
    EXPECT_NE(LocalFolderStore::VersionOf("a"), LocalFolderStore::VersionOf("b"));
}

TEST_F(LocalStoreTest, ConditionalWrites) {
    using C = UploadRequest::Condition;
    // Each row sets up one write of "new". With exists, "old" is stored first; rightVersion picks
    // the version of "old" over that of "other"; written says whether the write should go through.
    struct Case {
        const char* what;
        bool exists;
        C condition;
        bool rightVersion;
        bool written;
    };
    const Case cases[] = {
        {"create when missing", false, C::IfNoneMatch, false, true},
        {"create when it exists", true, C::IfNoneMatch, false, false},
        {"replace the version read", true, C::IfMatch, true, true},
        {"replace another version", true, C::IfMatch, false, false},
        {"replace what has gone", false, C::IfMatch, true, false},
        {"replace unconditionally", true, C::None, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same store serves all the rows, so its folder is deleted under it to begin each one
        // empty. The next upload has to create the directories again.
        fs::remove_all(folder);
        // A version is sent in every row, also with IfNoneMatch and None, where the expected
        // outcome does not depend on it. In "replace what has gone" it is the version of "old"
        // with nothing stored, and the write must be a conflict, not a creation.
        std::string version = c.rightVersion ? LocalFolderStore::VersionOf("old") : LocalFolderStore::VersionOf("other");
        if (c.exists) Put("old");
        auto& t = Wait(store->Upload(ref, {"new", "text/plain", c.condition, version}, nullptr, {}));
        EXPECT_EQ(t.Succeeded(), c.written) << t.Failure().message;
        if (!c.written) {
            EXPECT_EQ(t.Failure().kind, CloudError::Conflict);
        }
        auto& now = Wait(store->Download(ref, 1024, {}));
        // Reads back what is there after the attempt: a refused write must leave "old" untouched,
        // or leave nothing if nothing was there. Checking the failure kind alone would miss a
        // write that happened before the refusal.
        EXPECT_EQ(now.Result().content, c.written ? "new" : (c.exists ? "old" : ""));
    }
}

TEST_F(LocalStoreTest, ADownloadPastTheBoundFailsAsTooLarge) {
    Put(std::string(100, 'x'));
    // The bound is inclusive: for 100 stored bytes a limit of 99 fails with TooLarge, and a limit
    // of 100 succeeds.
    auto& t = Wait(store->Download(ref, 99, {}));
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_EQ(t.Failure().kind, CloudError::TooLarge);
    EXPECT_TRUE(Wait(store->Download(ref, 100, {})).Succeeded());
}

TEST_F(LocalStoreTest, ProgressRisesToTheTotal) {
    std::string content(40000, 'y');
    std::vector<TransferProgress> seen;
    auto& t = Wait(store->Upload(ref, {content, "text/plain", UploadRequest::Condition::None, ""},
                                 [&](TransferProgress p) { seen.push_back(p); }, {}));
    ASSERT_TRUE(t.Succeeded());
    ASSERT_GE(seen.size(), 2u);
    // Strictly greater, so a repeated figure fails too. With at least two reports required, a
    // single jump from nothing to 40000 is not enough.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].bytesTransferred, seen[i - 1].bytesTransferred);
    EXPECT_EQ(seen.back().bytesTransferred, 40000);
    EXPECT_EQ(seen.back().totalByteCount, 40000);
}

TEST_F(LocalStoreTest, ACancelledTransferEndsCancelledAndWritesNothing) {
    CancellationTokenSource source;
    // Cancelled before either transfer is started, which makes the outcome the same on every run.
    // A cancel sent during the transfer could arrive after the end.
    source.Cancel();
    auto& up = Wait(store->Upload(ref, {"new", "text/plain", UploadRequest::Condition::None, ""}, nullptr, source.Token()));
    EXPECT_TRUE(up.IsCanceled());
    EXPECT_FALSE(fs::exists(folder + "/users/users.txt"));
    EXPECT_TRUE(Wait(store->Download(ref, 10, source.Token())).IsCanceled());
}

TEST_F(LocalStoreTest, AddressesOutsideTheFolderAreRefused) {
    // The addresses try, in turn, a step to the parent folder, a dot-named .meta file beside the
    // object, an empty path segment, a bucket with no object and a backslash in a name.
    for (const char* url : {"local://bucket/../escape.txt", "local://bucket/users/.users.txt.meta",
                            "local://bucket/users//users.txt", "local://bucket", "local://bucket/a\\b"}) {
        SCOPED_TRACE(url);
        auto& down = Wait(store->Download(StorageReference{url}, 1024, {}));
        // A refused address is a failure of kind NotFound, unlike a missing object at a good
        // address, which succeeds with found false.
        EXPECT_EQ(down.Failure().kind, CloudError::NotFound);
        auto& up = Wait(store->Upload(StorageReference{url}, {"x", "", UploadRequest::Condition::None, ""}, nullptr, {}));
        EXPECT_EQ(up.Failure().kind, CloudError::NotFound);
    }
    // Were the ".." followed, the upload would have landed beside the test's folder, so that is
    // where the file is looked for.
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "escape.txt"));
}

TEST_F(LocalStoreTest, ALinkInPlaceOfTheObjectIsNeitherReadNorReplaced) {
    // The target lies next to the folder, not in it, so following the link would mean leaving the
    // bucket.
    const std::string outside = folder + "-outside.txt";
    std::ofstream(outside) << "secret";
    fs::create_directories(folder + "/users");
    fs::create_symlink(outside, folder + "/users/users.txt");
    EXPECT_TRUE(Wait(store->Download(ref, 1024, {})).IsFaulted());
    // The upload carries no condition, so the link is the one reason left for it to fail.
    EXPECT_TRUE(Wait(store->Upload(ref, {"x", "", UploadRequest::Condition::None, ""}, nullptr, {})).IsFaulted());
    std::ifstream in(outside);
    std::string text;
    in >> text;
    // Failing is not enough: the link's target must still hold its text, which shows that the
    // upload did not write through the link first.
    EXPECT_EQ(text, "secret");
    // TearDown deletes the folder and this file is outside it, so the test removes it itself.
    fs::remove(outside);
}

TEST(LocalCloudTest, OnlyTokensOfThisMachinesSignInAreAcceptedAndTheStoreNeedsOne) {
    // The issuer is shared with the service, so a token issued or revoked here is known to the
    // service's sign-in at once.
    auto tokens = std::make_shared<LocalTokenIssuer>();
    std::string folder = (fs::temp_directory_path() / ("local-cloud-" + std::to_string(::getpid()))).string();
    LocalCloudService cloud(folder, tokens);
    ASSERT_TRUE(Wait(cloud.CheckAndFixDependencies()).Succeeded());
    StorageReference ref{"local://b/users/users.txt"};
    // The order matters from here on: the same download is refused before the sign-in and succeeds
    // after it, although the object exists at neither time.
    EXPECT_EQ(Wait(cloud.Storage().Download(ref, 10, {})).Failure().kind, CloudError::Unauthorised);
    EXPECT_EQ(Wait(cloud.Auth().SignInWithIdToken("local.made-up")).Failure().kind, CloudError::Unauthorised);
    std::string token = tokens->Issue({"id", "ana@example.org", "Ana"});
    auto& signedIn = Wait(cloud.Auth().SignInWithIdToken(token));
    ASSERT_TRUE(signedIn.Succeeded());
    EXPECT_EQ(signedIn.Result().email, "ana@example.org");
    EXPECT_TRUE(Wait(cloud.Storage().Download(ref, 10, {})).Succeeded());
    // After RevokeAll the very token that was accepted a moment ago must fail, so acceptance
    // depends on the issuer's current state and not on the token's form.
    tokens->RevokeAll();
    EXPECT_FALSE(Wait(cloud.Auth().SignInWithIdToken(token)).Succeeded()) << "revoked at sign-out";
    fs::remove_all(folder);
}

TEST(LocalAccountsTest, ProfileChecksAndMasking) {
    // ok is the expected verdict on the pair. Apart from the first two, each row spoils one field
    // and keeps the other good, so a refusal can be traced to that field.
    struct Case {
        std::string name, email;
        bool ok;
    };
    const Case cases[] = {
        {"Ana", "ana@example.org", true},       {"Zoë Ñúñez", "z@example.co.uk", true},
        {"", "ana@example.org", false},         {"   ", "ana@example.org", false},
        {"Ana", "", false},                     {"Ana", "ana.example.org", false},
        {"Ana", "ana@example", false},          {"Ana", "@example.org", false},
        {"Ana", "a@b@example.org", false},      {"Ana", "ana @example.org", false},
        {std::string(33, 'a'), "a@example.org", false},
        {"Ana\nLee", "ana@example.org", false},
    };
    // CheckLocalProfile answers with an error text, and an empty text means that the profile is
    // accepted.
    for (const Case& c : cases) EXPECT_EQ(CheckLocalProfile(c.name, c.email).empty(), c.ok) << c.name << " " << c.email;
    // The mask keeps the first letter and the domain. Its stars do not follow the length of the
    // name: "ana.lee" has seven characters and still gives three stars. A text without an @ shows
    // nothing of itself.
    EXPECT_EQ(MaskEmail("ana.lee@example.org"), "a***@example.org");
    EXPECT_EQ(MaskEmail("nothing"), "***");
    // Letter case in the address must not change the id, or one person typing it differently would
    // become two users.
    EXPECT_EQ(LocalUserId("Ana@Example.org"), LocalUserId("ana@example.org"));
    EXPECT_NE(LocalUserId("ana@example.org"), LocalUserId("bob@example.org"));
}

}  // namespace
