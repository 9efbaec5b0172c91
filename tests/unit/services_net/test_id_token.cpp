/*
 * Checks the verification of identity tokens without a network or a real clock. Each test signs a
 * set of claims with TestSigner, hands the token, the key set and the expected values to
 * VerifyIdToken, and looks at the claims or the error text that come back. GoodClaims and Check
 * agree with each other, so a test spoils one thing at a time and a refusal has one cause.
 */
#include <gtest/gtest.h>

#include "services/net/IdToken.h"
#include "services/net/NetCrypto.h"
#include "tests/unit/services_net/TestSigner.h"

namespace {

// A fixed present, passed in through the check. Expiry and issue times are offsets from it, so the
// outcome does not depend on the day the tests run.
constexpr std::int64_t kNow = 1'800'000'000;
const char* kIssuer = "https://id.example.org";
const char* kClient = "tunnel-street";

nlohmann::json GoodClaims() {
    return {{"iss", kIssuer},       {"sub", "player-1"},          {"aud", kClient},
            {"exp", kNow + 300},    {"iat", kNow - 10},           {"nonce", "n-123"},
            {"email", "p@example.org"}, {"name", "Street Player"}, {"picture", "https://pics.example.org/p.png"}};
}

net::IdTokenCheck Check() {
    net::IdTokenCheck c;
    c.issuer = kIssuer;
    c.clientId = kClient;
    c.nonce = "n-123";
    c.now = kNow;
    return c;
}

TEST(IdToken, AcceptsAGoodTokenOfEitherAlgorithmAndReadsItsClaims) {
    for (auto alg : {TestSigner::Alg::RS256, TestSigner::Alg::ES256}) {
        TestSigner signer(alg);
        std::string error;
        auto claims = net::VerifyIdToken(signer.Sign(GoodClaims()), signer.Jwks(), Check(), error);
        // Both algorithms go through the same assertions, since the claims read must not depend on
        // how the token was signed.
        ASSERT_TRUE(claims) << error;
        EXPECT_EQ(claims->subject, "player-1");
        EXPECT_EQ(claims->email, "p@example.org");
        EXPECT_EQ(claims->name, "Street Player");
        EXPECT_EQ(claims->picture, "https://pics.example.org/p.png");
    }
}

TEST(IdToken, RefusesEveryTokenThatIsNotForThisSignIn) {
    TestSigner signer(TestSigner::Alg::RS256);
    TestSigner stranger(TestSigner::Alg::RS256);  // a key the provider does not publish
    TestSigner ecSigner(TestSigner::Alg::ES256);
    auto with = [](const char* name, nlohmann::json value) {
        auto c = GoodClaims();
        // A null value removes the claim altogether, so with("exp", nullptr) yields a token
        // without an expiry and not one with a JSON null.
        if (value.is_null()) c.erase(name);
        else c[name] = value;
        return c;
    };
    const std::string good = signer.Sign(GoodClaims());
    std::string flipped = good;
    // Changes a character inside the signature to another valid base64url letter, so the part
    // still decodes and the signature check itself has to fail. The last character is avoided
    // because some of its bits carry no data.
    flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == 'A' ? 'B' : 'A';
    // The trailing dot leaves an empty signature, so the token still has three parts and is
    // refused for its algorithm and not for its shape.
    const std::string unsignedToken = net::crypto::Base64UrlEncode(R"({"alg":"none"})") + "." +
                                      net::crypto::Base64UrlEncode(GoodClaims().dump()) + ".";
    struct Case {
        const char* what;
        std::string token;
        const char* error;
    };
    // The bounds sit close to the rules: an expiry 61 seconds ago is one second past the minute of
    // leeway. The ES256 token carries the same key id as the published RSA key, so "no key" shows
    // that the id alone does not select a key.
    const Case cases[] = {
        {"signature changed", flipped, "does not verify"},
        {"signed by another key of the same id", stranger.Sign(GoodClaims()), "does not verify"},
        {"key id unknown", signer.Sign(GoodClaims(), {{"kid", "other"}}), "no key"},
        {"algorithm none", unsignedToken, "not accepted"},
        {"shared-secret algorithm", signer.Sign(GoodClaims(), {{"alg", "HS256"}}), "not accepted"},
        {"ES256 token against RSA keys", ecSigner.Sign(GoodClaims()), "no key"},
        {"other issuer", signer.Sign(with("iss", "https://evil.example.org")), "another issuer"},
        {"other audience", signer.Sign(with("aud", "another-app")), "another client"},
        {"audiences without us", signer.Sign(with("aud", {"a", "b"})), "another client"},
        {"several audiences, other azp", signer.Sign(with("aud", {kClient, "b"})), "another client"},
        {"expired past the leeway", signer.Sign(with("exp", kNow - 61)), "expired"},
        {"no expiry", signer.Sign(with("exp", nullptr)), "expired"},
        {"issued in the future", signer.Sign(with("iat", kNow + 600)), "future"},
        {"other nonce", signer.Sign(with("nonce", "n-999")), "nonce"},
        {"no nonce", signer.Sign(with("nonce", nullptr)), "nonce"},
        {"no subject", signer.Sign(with("sub", nullptr)), "subject"},
        {"two parts", "abc.def", "three parts"},
        {"garbage", "a.b.c", "header"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(net::VerifyIdToken(c.token, signer.Jwks(), Check(), error)) << c.what;
        // Matching a fragment of the reason proves that the intended check refused the token, and
        // not another one that happened to fail first.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // Error texts may end up in logs, so none may contain the token's first 20 characters, or
        // the whole of a shorter token.
        EXPECT_EQ(error.find(c.token.substr(0, 20)), std::string::npos) << c.what << ": the error quotes the token";
    }
}

TEST(IdToken, AllowsASmallClockDifferenceAndChecksTheNonceOnlyWhenAsked) {
    TestSigner signer(TestSigner::Alg::ES256);
    auto claims = GoodClaims();
    claims["exp"] = kNow - 30;  // within the minute of leeway
    claims.erase("nonce");
    auto check = Check();
    check.nonce.clear();  // a refresh: no nonce of its own
    std::string error;
    EXPECT_TRUE(net::VerifyIdToken(signer.Sign(claims), signer.Jwks(), check, error)) << error;
    // Two audiences are accepted here because azp names this client. The same pair without azp is
    // refused in the table above.
    claims["aud"] = {kClient, "b"};
    claims["azp"] = kClient;
    EXPECT_TRUE(net::VerifyIdToken(signer.Sign(claims), signer.Jwks(), check, error)) << error;
}

}  // namespace
