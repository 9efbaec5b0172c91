#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

/// Verification of an OpenID Connect ID token: a compact JWS signed with
/// RS256 or ES256 by one of the provider's published keys (its JWKS), with
/// the issuer, the audience (the game's client id), the expiry and, for an
/// interactive sign-in, the nonce checked. Any other algorithm ("none", the
/// shared-secret ones) is refused.
namespace net {

struct IdTokenClaims {
    std::string issuer;
    std::string subject;
    std::string email;
    std::string name;
    std::string picture;
    std::string nonce;
    std::int64_t expires = 0;   ///< seconds since 1970
    std::int64_t issuedAt = 0;
};

struct IdTokenCheck {
    std::string issuer;    ///< must equal "iss" exactly
    std::string clientId;  ///< must be the audience (and "azp" when there are several)
    std::string nonce;     ///< must equal "nonce" when not empty
    std::int64_t now = 0;  ///< seconds since 1970
    int leewaySeconds = 60;  ///< clock difference allowed on expiry and issue time
};

/// The claims of `token` when it verifies; otherwise nullopt and `error`
/// says why (never quoting the token).
std::optional<IdTokenClaims> VerifyIdToken(const std::string& token, const nlohmann::json& jwks,
                                           const IdTokenCheck& check, std::string& error);

}  // namespace net
