// The bucket over HTTPS against the real Apache store and the failing store.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "services/net/BucketStore.h"
#include "tests/net/NetServers.h"

namespace {

using net::BucketRead;
using net::BucketWrite;

// Checks net::BucketStore end to end: uploads that depend on the ETag last read, and the way
// server errors, cut-off or oversized answers, timeouts, TLS refusals and cancelling come back as
// a status with no usable body. Tokens() signs in on first use and keeps the result for the rest
// of the program, so these tests share one identity and its expiry. Tests that write first get a
// folder of their own from MakeBucketFolder, while the failure tests mostly point the same store
// class at paths of the fault server.
const net::OpenIdTokens& Tokens() {
    static const net::OpenIdTokens tokens = nettest::SignIn();
    return tokens;
}

net::BucketStore Store(const std::string& url) { return net::BucketStore({.bucketUrl = url}, nettest::Http()); }

TEST(NetStore, WritesAreConditionalOnTheVersionRead) {
    const std::string bearer = Tokens().idToken;
    auto store = Store(nettest::MakeBucketFolder("conditional", bearer));

    EXPECT_EQ(store.Download("users.txt", bearer).status, BucketRead::Status::Missing);
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    // With an empty ETag the upload may only create the object, which is why repeating it below is
    // a conflict.
    auto created = store.Upload("users.txt", R"({"users":[]})", "text/plain", "", bearer,
                                [&](std::int64_t sent, std::int64_t total) { progress.push_back({sent, total}); });
    ASSERT_EQ(created.status, BucketWrite::Status::Written) << created.error;
    ASSERT_FALSE(progress.empty());
    // The body {"users":[]} is 12 bytes, so the last report must be 12 of 12: progress has to end
    // at the total.
    EXPECT_EQ(progress.back(), std::make_pair(std::int64_t{12}, std::int64_t{12}));
    // Creating again is a conflict: someone else created it first.
    EXPECT_EQ(store.Upload("users.txt", "{}", "text/plain", "", bearer).status, BucketWrite::Status::Conflict);

    const auto read = store.Download("users.txt", bearer);
    ASSERT_EQ(read.status, BucketRead::Status::Found);
    EXPECT_EQ(read.body, R"({"users":[]})");
    ASSERT_FALSE(read.etag.empty());
    // If-Match compares strongly and a weak ETag never matches, so with one every update would
    // look like a conflict.
    EXPECT_NE(read.etag.rfind("W/", 0), 0u) << "a weak ETag: " << read.etag;

    const auto first = store.Upload("users.txt", R"({"users":[1]})", "text/plain", read.etag, bearer);
    ASSERT_EQ(first.status, BucketWrite::Status::Written) << first.error;
    // A writer still holding the version before that one is told of the conflict.
    const auto stale = store.Upload("users.txt", R"({"users":[2]})", "text/plain", read.etag, bearer);
    EXPECT_EQ(stale.status, BucketWrite::Status::Conflict);
    // 412 is Precondition Failed: the server itself compared the versions, leaving no gap between
    // a check and the write.
    EXPECT_EQ(stale.httpStatus, 412);
    const auto after = store.Download("users.txt", bearer);
    EXPECT_EQ(after.body, R"({"users":[1]})");
    // If the ETag stayed the same after a change, a writer with the old version could overwrite
    // the new one unnoticed.
    EXPECT_NE(after.etag, read.etag);
}

TEST(NetStore, FailuresOfTheStoreAreFailuresAndChangeNothing) {
    const std::string bearer = Tokens().idToken;
    const std::string faults = nettest::Get().faults;
    struct Case {
        const char* what;
        std::string url;
        double timeout;
        const char* describes;
    };
    // Only the silent server is meant to reach its timeout, so it gets half a second; the others
    // get ten so that their own error shows first.
    const Case cases[] = {
        {"a server error", faults + "/status500/users", 10, "HTTP status 500"},
        {"a truncated answer", faults + "/truncated/users", 10, "cut short"},
        {"no answer", faults + "/silent/users", 0.5, "timed out"},
        {"no valid token", nettest::Get().store, 10, "HTTP status 401"},
    };
    for (const Case& c : cases) {
        net::BucketStore store({.bucketUrl = c.url, .timeoutSeconds = c.timeout}, nettest::Http());
        // The label picks the bearer: rewording "no valid token" in the table alone would send the
        // valid token and break that case.
        const auto read = store.Download("users.txt", std::string(c.what) == "no valid token" ? "" : bearer);
        EXPECT_EQ(read.status, BucketRead::Status::Failed) << c.what;
        // Matters most for the truncated answer, where part of the object may have arrived: a
        // caller must not be able to parse half a file.
        EXPECT_TRUE(read.body.empty()) << c.what;
        EXPECT_NE(read.error.find(c.describes), std::string::npos) << c.what << ": " << read.error;
    }
}

TEST(NetStore, AnAnswerPastTheBoundIsRefused) {
    const std::string bearer = Tokens().idToken;
    const std::string folder = nettest::MakeBucketFolder("bounded", bearer);
    auto store = Store(folder);
    ASSERT_EQ(store.Upload("users.txt", std::string(5000, 'x'), "text/plain", "", bearer).status,
              BucketWrite::Status::Written);
    // Reads the same folder with a lower bound: the 5000 bytes stored above exceed 4096.
    net::BucketStore small({.bucketUrl = folder, .maxObjectBytes = 4096}, nettest::Http());
    const auto read = small.Download("users.txt", bearer);
    EXPECT_EQ(read.status, BucketRead::Status::Failed);
    EXPECT_NE(read.error.find("too large"), std::string::npos) << read.error;
}

TEST(NetStore, AnAnswerWithoutALengthIsCutAtTheBoundToo) {
    // With no length announced, the bound of 262144 bytes can only be applied by counting what
    // arrives.
    net::BucketStore store({.bucketUrl = nettest::Get().faults + "/big/users", .maxObjectBytes = 256 * 1024},
                           nettest::Http());
    const auto read = store.Download("users.txt", Tokens().idToken);
    EXPECT_EQ(read.status, BucketRead::Status::Failed);
    EXPECT_NE(read.error.find("too large"), std::string::npos) << read.error;
    EXPECT_TRUE(read.body.empty());
}

TEST(NetStore, AServerWhoseCertificateIsNotTrustedIsRefused) {
    // The system's authorities do not know the run's own, and neither does a
    // stranger's: the store's certificate is refused either way.
    const std::string stranger = ::testing::TempDir() + "/stranger-ca.pem";
    // Makes a throwaway self-signed authority with the openssl command. Its key is discarded
    // because nothing is ever signed with it.
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=stranger -keyout /dev/null -out " +
                           stranger + " 2>/dev/null")
                              .c_str()),
              0);
    for (const std::string& ca : {std::string(), stranger}) {
        net::BucketStore store({.bucketUrl = nettest::Get().store}, net::HttpClient({.caFile = ca}));
        // The token is a good one, so the refusal has to come from the handshake, before any HTTP
        // status exists.
        const auto read = store.Download("users.txt", Tokens().idToken);
        EXPECT_EQ(read.status, BucketRead::Status::Failed) << ca;
        EXPECT_NE(read.error.find("TLS"), std::string::npos) << ca << ": " << read.error;
    }
}

TEST(NetStore, ATransferCanBeCancelled) {
    const std::string bearer = Tokens().idToken;
    // The timeout is twice the ten seconds allowed below, so an early return can't be mistaken for
    // a timeout.
    net::BucketStore store({.bucketUrl = nettest::Get().faults + "/silent/users", .timeoutSeconds = 20},
                           nettest::Http());
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        // Gives the request time to start, so that the flag goes up while the transfer is waiting
        // for its answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const auto read = store.Download("users.txt", bearer, &cancel);
    // The thread writes to a local by reference, and destroying it unjoined would end the program.
    canceller.join();
    EXPECT_EQ(read.status, BucketRead::Status::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
