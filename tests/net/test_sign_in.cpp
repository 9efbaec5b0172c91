// The desktop sign-in against the real provider on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "services/net/BucketStore.h"
#include "services/net/OpenIdClient.h"
#include "tests/net/NetServers.h"

namespace {

using net::OpenIdOutcome;

// Drives net::OpenIdClient through whole sign-ins while nettest::Browse plays the person at the
// browser, then hands the resulting tokens to the token check, the store and the refresh call.
// SignInInteractive covers the path in one call; the step-by-step path runs Discover, then Begin,
// then Finish, which needs the very object Begin returned because the answer is compared with its
// state. Codes and refresh tokens work once, so the order of calls inside a test is part of what
// it proves. Now() gives whole seconds since the epoch, the unit of the times inside an ID token.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(NetSignIn, SignsInThroughTheBrowserAndTheLoopbackWithPkce) {
    net::OpenIdClient client(nettest::Def(), nettest::Http());
    std::string opened;
    std::future<nettest::BrowserRun> browser;
    auto outcome = client.SignInInteractive([&](const std::string& url) {
        opened = url;
        // The future goes into the outer variable because one from std::async blocks in its
        // destructor until the task ends: a local one would hold up this callback until the
        // browser had finished. The url is copied into the task, which may outlive the reference.
        browser = std::async(std::launch::async, [url] { return nettest::Browse(url, true); });
    });
    // Stays invalid if the sign-in failed before it opened a page, and get() on such a future is
    // undefined.
    ASSERT_TRUE(browser.valid());
    const auto run = browser.get();
    ASSERT_EQ(outcome.status, OpenIdOutcome::Status::Ok) << outcome.error << " / " << run.error;
    EXPECT_EQ(outcome.tokens.claims.email, "player@example.org");
    EXPECT_EQ(outcome.tokens.claims.name, "Street Player");
    EXPECT_EQ(outcome.tokens.claims.subject, "player");
    EXPECT_FALSE(outcome.tokens.refreshToken.empty());
    // What the browser was given: the provider's page, PKCE S256, a loopback return on a free port.
    EXPECT_EQ(opened.rfind(nettest::Get().issuer + "/auth?", 0), 0u) << opened;
    EXPECT_NE(opened.find("code_challenge_method=S256"), std::string::npos);
    EXPECT_NE(opened.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos);
    EXPECT_EQ(run.callbackUrl.rfind("http://127.0.0.1:", 0), 0u);
    // The verifier proves at the code exchange that the caller is the one who began the sign-in,
    // so it must not pass through the browser.
    EXPECT_EQ(opened.find("code_verifier"), std::string::npos);
}

TEST(NetSignIn, AnAnswerWithAnotherStateIsRefusedAndItsCodeNotSpent) {
    net::OpenIdClient client(nettest::Def(), nettest::Http());
    std::string error;
    ASSERT_TRUE(client.Discover(error)) << error;
    // Nothing has to listen on this port: with deliver off, the answer is taken from run.query and
    // handed to Finish by hand.
    const auto auth = client.Begin("http://127.0.0.1:9/callback");
    const auto run = nettest::Browse(auth.url, /*deliver=*/false);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.query.at("code").empty());

    // A wrong state, an empty one, and the right one with a character added, which a comparison of
    // the beginning alone would let through.
    for (const std::string& state : {std::string("forged"), std::string(), auth.state + "x"}) {
        auto answer = run.query;
        answer["state"] = state;
        const auto outcome = client.Finish(auth, answer);
        EXPECT_EQ(outcome.status, OpenIdOutcome::Status::Failed) << state;
        EXPECT_NE(outcome.error.find("wrong state"), std::string::npos) << outcome.error;
    }
    // Keeps the right state and changes the issuer alone, so the refusal can't be put down to the
    // state.
    auto otherIssuer = run.query;
    otherIssuer["iss"] = "https://127.0.0.1:1";
    EXPECT_EQ(client.Finish(auth, otherIssuer).status, OpenIdOutcome::Status::Failed);
    // The code was never sent with the refused answers: the real one still works.
    const auto outcome = client.Finish(auth, run.query);
    EXPECT_EQ(outcome.status, OpenIdOutcome::Status::Ok) << outcome.error;
    // A code is good once.
    EXPECT_EQ(client.Finish(auth, run.query).status, OpenIdOutcome::Status::Failed);
}

TEST(NetSignIn, ThePlayerCancellingAtTheProviderIsACancel) {
    net::OpenIdClient client(nettest::Def(), nettest::Http());
    std::future<nettest::BrowserRun> browser;
    auto outcome = client.SignInInteractive([&](const std::string& url) {
        browser = std::async(std::launch::async, [url] { return nettest::Browse(url, true, /*cancel=*/true); });
    });
    ASSERT_TRUE(browser.valid());
    // access_denied is the standard OAuth error for a refused request; it has to come out as
    // Cancelled, apart from the failures.
    EXPECT_EQ(browser.get().query.at("error"), "access_denied");
    EXPECT_EQ(outcome.status, OpenIdOutcome::Status::Cancelled) << outcome.error;
    EXPECT_TRUE(outcome.tokens.idToken.empty());
}

TEST(NetSignIn, AnES256ClientSignsInToo) {
    const auto tokens = nettest::SignIn("tunnel-test-es");
    EXPECT_EQ(tokens.claims.email, "player@example.org");
}

TEST(NetSignIn, TokensOfAnotherClientForgedOrExpiredAreRefusedByTheGameAndTheStore) {
    const auto ours = nettest::SignIn("tunnel-test");
    const auto theirs = nettest::SignIn("tunnel-other");
    ASSERT_FALSE(ours.idToken.empty());
    ASSERT_FALSE(theirs.idToken.empty());
    std::string forged = ours.idToken;
    // The signature is the last part of the token, so this changes it and leaves the claims as
    // they were. Choosing B when the character is already A guarantees a real change. The very
    // last character is avoided because it may carry unused bits, and a change there could decode
    // to the same bytes.
    forged[forged.size() - 3] = forged[forged.size() - 3] == 'A' ? 'B' : 'A';

    // The game's own check, with the provider's published keys.
    net::OpenIdClient client(nettest::Def(), nettest::Http());
    std::string error;
    ASSERT_TRUE(client.Discover(error));
    net::HttpRequest keysRequest;
    keysRequest.url = nettest::Get().issuer + "/jwks";
    const auto jwks = nlohmann::json::parse(nettest::Http().Send(keysRequest).body);
    net::IdTokenCheck check{.issuer = nettest::Get().issuer, .clientId = "tunnel-test", .nonce = "", .now = Now()};
    // The good token has to pass first: it shows that keys, issuer and client are right, so each
    // refusal below comes from the one thing its case changes.
    EXPECT_TRUE(net::VerifyIdToken(ours.idToken, jwks, check, error)) << error;
    struct Case {
        const char* what;
        std::string token;
        std::int64_t now;
        const char* error;
    };
    // The last case relies on the test provider's tokens living no longer than about an hour,
    // leeway included.
    const Case cases[] = {
        {"another client's token", theirs.idToken, Now(), "another client"},
        {"a changed signature", forged, Now(), "does not verify"},
        {"an hour later", ours.idToken, Now() + 3600, "expired"},
    };
    for (const Case& c : cases) {
        check.now = c.now;
        EXPECT_FALSE(net::VerifyIdToken(c.token, jwks, check, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }

    // The store lets in only a valid token of the game's client.
    net::BucketStore store({.bucketUrl = nettest::Get().store}, nettest::Http());
    // Missing is the proof of admission here: the store looked for the object instead of turning
    // the token away with a 401.
    EXPECT_EQ(store.Download("users.txt", ours.idToken).status, net::BucketRead::Status::Missing);
    for (const std::string& bad : {theirs.idToken, forged, std::string(), std::string("not-a-token")}) {
        const auto read = store.Download("users.txt", bad);
        EXPECT_EQ(read.status, net::BucketRead::Status::Failed);
        EXPECT_EQ(read.httpStatus, 401);
    }
}

TEST(NetSignIn, ARefreshRotatesTheTokenAndTheOldOneIsSpent) {
    const auto first = nettest::SignIn();
    ASSERT_FALSE(first.refreshToken.empty());
    net::OpenIdClient client(nettest::Def(), nettest::Http());
    // This client took no part in the sign-in, so the refresh token alone has to be enough.
    const auto second = client.Refresh(first.refreshToken);
    ASSERT_EQ(second.status, OpenIdOutcome::Status::Ok) << second.error;
    EXPECT_FALSE(second.tokens.refreshToken.empty());
    EXPECT_NE(second.tokens.refreshToken, first.refreshToken);
    EXPECT_EQ(second.tokens.claims.email, "player@example.org");

    // Has to follow the successful refresh, which is what spends the first token.
    const auto reused = client.Refresh(first.refreshToken);
    EXPECT_EQ(reused.status, OpenIdOutcome::Status::Failed);
    EXPECT_NE(reused.error.find("invalid_grant"), std::string::npos) << reused.error;
    // Error texts may be shown or logged, so they must not carry the token.
    EXPECT_EQ(reused.error.find(first.refreshToken), std::string::npos) << "the error quotes the token";
}

}  // namespace
