#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/net/HttpClient.h"
#include "services/net/IdToken.h"

/// OpenID Connect for a desktop app, the way native apps are meant to do it:
/// the provider's login page in the system browser, the answer returned to a
/// loopback listener on 127.0.0.1 (any free port), the authorization code
/// bound to this sign-in by PKCE (S256) and a random state, and exchanged
/// for tokens whose ID token is verified before anything uses it. The refresh
/// token signs in again without the browser.
namespace net {

struct OpenIdDef {
    std::string issuer;    ///< the provider's https address, exactly as its tokens name it
    std::string clientId;  ///< the game's client at the provider (a public client)
    std::string scopes = "openid email profile";
    double browserTimeoutSeconds = 300;  ///< how long the player has on the login page
};

/// What a sign-in brings back.
struct OpenIdTokens {
    std::string idToken;
    std::string refreshToken;  ///< empty when the provider gave none
    IdTokenClaims claims;
};

struct OpenIdOutcome {
    enum class Status { Ok, Cancelled, Failed } status = Status::Failed;
    /// Failed: what kind of failure.
    enum class Problem {
        None,
        Transport,    ///< the provider could not be reached, or the connection broke
        Timeout,
        Refused,      ///< the provider refused the code, the grant or the refresh token
        BadResponse,  ///< an answer that does not verify (state, issuer, ID token)
        Unavailable,  ///< not set up (no https issuer, no listener, no refresh token)
    } problem = Problem::BadResponse;
    std::string error;  ///< Failed: why, for the log (never a token)
    /// Refresh: whether the refresh token reached the provider (and so is spent).
    bool tokenSent = false;
    OpenIdTokens tokens;
};

class OpenIdClient {
public:
    OpenIdClient(OpenIdDef def, HttpClient http);

    /// Reads the provider's metadata and keys. The metadata must name the
    /// configured issuer and https endpoints, and offer S256.
    bool Discover(std::string& error, const std::atomic<bool>* cancel = nullptr,
                  OpenIdOutcome::Problem* problem = nullptr);

    /// One authorization request's secrets and its address in the browser.
    struct Authorization {
        std::string url;
        std::string state;
        std::string nonce;
        std::string codeVerifier;
        std::string redirectUri;
    };
    /// Needs `Discover` first.
    Authorization Begin(const std::string& redirectUri) const;
    /// Checks the browser's answer against `auth` (state, issuer, error) and
    /// exchanges its code.
    OpenIdOutcome Finish(const Authorization& auth, const std::map<std::string, std::string>& answer,
                         const std::atomic<bool>* cancel = nullptr) const;
    /// The whole interactive sign-in: discovery, the loopback listener,
    /// `openBrowser` with the login address, the answer, the code exchange.
    OpenIdOutcome SignInInteractive(const std::function<void(const std::string&)>& openBrowser,
                                    const std::atomic<bool>* cancel = nullptr);
    /// Trades a refresh token for fresh tokens. The token sent is spent
    /// either way: the caller must not send it again.
    OpenIdOutcome Refresh(const std::string& refreshToken, const std::atomic<bool>* cancel = nullptr);

    /// Verifies an ID token of this client (no nonce: not of a sign-in of
    /// this run) against the keys read by `Discover`.
    std::optional<IdTokenClaims> Verify(const std::string& idToken, std::int64_t now, std::string& error) const;

    /// Seconds since 1970 for the expiry checks; the system clock unless set (tests).
    std::function<std::int64_t()> clock;
    const OpenIdDef& def() const { return def_; }

private:
    OpenIdOutcome TokenRequest(const std::string& form, const std::string& nonce,
                               const std::atomic<bool>* cancel) const;

    OpenIdDef def_;
    HttpClient http;
    std::string authorizationEndpoint;
    std::string tokenEndpoint;
    nlohmann::json jwks;
    bool discovered = false;
};

}  // namespace net
