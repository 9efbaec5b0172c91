/*
 * Checks a signed ID token in a fixed order: its shape, its algorithm, its signature against the
 * provider's keys, and only then its claims. The header's algorithm decides which key type is
 * tried and whether the signature needs converting for OpenSSL. RsaKey and EcKey turn a JSON key
 * into an OpenSSL key through FromParams, and VerifySignature uses it over the token's encoded
 * text. The first check that fails sets `error` and returns nullopt, so claims come back only when
 * all of them pass.
 */
#include "services/net/IdToken.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

#include "engine/JsonReader.h"
#include "services/net/NetCrypto.h"

namespace net {

namespace {

// This deleter and the ones below pair each OpenSSL object with its own free function, so the many
// early returns release what was made so far.
struct PkeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BnDeleter {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct BldDeleter {
    void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamDeleter {
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
struct SigDeleter {
    void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A missing member and one that is not a string both come back as "", so callers test for
// emptiness rather than for presence.
std::string Member(const nlohmann::json& o, const char* name) {
    auto it = o.find(name);
    return (it != o.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Gives nullopt for a missing or empty member as well as for one that does not decode, so the key
// builders need a single test.
std::optional<std::string> Bytes(const nlohmann::json& jwk, const char* name) {
    const std::string v = Member(jwk, name);
    if (v.empty()) return std::nullopt;
    return crypto::Base64UrlDecode(v);
}

// Returns null when any step fails. The values pushed to `bld` are copied into `params` only here,
// so whatever was pushed must still be alive when this is called.
Pkey FromParams(const char* type, OSSL_PARAM_BLD* bld) {
    std::unique_ptr<OSSL_PARAM, ParamDeleter> params(OSSL_PARAM_BLD_to_param(bld));
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        return nullptr;
    return Pkey(key);
}

Pkey RsaKey(const nlohmann::json& jwk) {
    auto n = Bytes(jwk, "n");
    auto e = Bytes(jwk, "e");
    // 256 bytes times 8 are the 2048 bits.
    if (!n || !e || n->size() < 256) return nullptr;  // 2048 bits at least
    // JWK numbers are big-endian, as BN_bin2bn expects. The builder keeps pointers to `bn` and
    // `be`, so both must outlive the FromParams call.
    std::unique_ptr<BIGNUM, BnDeleter> bn(BN_bin2bn(U(*n), static_cast<int>(n->size()), nullptr));
    std::unique_ptr<BIGNUM, BnDeleter> be(BN_bin2bn(U(*e), static_cast<int>(e->size()), nullptr));
    std::unique_ptr<OSSL_PARAM_BLD, BldDeleter> bld(OSSL_PARAM_BLD_new());
    if (!bn || !be || !bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, bn.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, be.get()))
        return nullptr;
    return FromParams("RSA", bld.get());
}

Pkey EcKey(const nlohmann::json& jwk) {
    if (Member(jwk, "crv") != "P-256") return nullptr;
    auto x = Bytes(jwk, "x");
    auto y = Bytes(jwk, "y");
    // P-256 coordinates are 32 bytes each, with leading zeros kept; another length would shift the
    // point put together below.
    if (!x || !y || x->size() != 32 || y->size() != 32) return nullptr;
    // The uncompressed point format: the byte 0x04, then x, then y, 1 + 32 + 32 = 65 bytes.
    const std::string point = std::string(1, '\x04') + *x + *y;
    std::unique_ptr<OSSL_PARAM_BLD, BldDeleter> bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) ||
        !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()))
        return nullptr;
    return FromParams("EC", bld.get());
}

// JOSE carries an ECDSA signature as r and s side by side; OpenSSL wants DER.
std::optional<std::string> EcdsaToDer(const std::string& raw) {
    // ES256 signatures are two 32-byte numbers: r in bytes 0 to 31 and s in bytes 32 to 63.
    if (raw.size() != 64) return std::nullopt;
    std::unique_ptr<ECDSA_SIG, SigDeleter> sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(U(raw), 32, nullptr);
    BIGNUM* s = BN_bin2bn(U(raw) + 32, 32, nullptr);
    // On success `sig` takes ownership of r and s and frees them itself. On failure they still
    // belong to this function, and BN_free accepts null for the one that was not made.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return std::nullopt;
    }
    unsigned char* der = nullptr;
    // With `der` null, OpenSSL allocates the buffer, which is why it is copied and then freed with
    // OPENSSL_free.
    const int len = i2d_ECDSA_SIG(sig.get(), &der);
    if (len <= 0) return std::nullopt;
    std::string out(reinterpret_cast<char*>(der), static_cast<std::size_t>(len));
    OPENSSL_free(der);
    return out;
}

bool VerifySignature(EVP_PKEY* key, const std::string& signedPart, const std::string& signature) {
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    // EVP_DigestVerify returns 0 for a mismatch and may return a negative value for an error, so
    // only a comparison with 1 will do; a plain truth test would accept errors.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
           EVP_DigestVerify(ctx.get(), U(signature), signature.size(), U(signedPart), signedPart.size()) == 1;
}

std::optional<nlohmann::json> DecodeJson(const std::string& part, std::string& error) {
    auto bytes = crypto::Base64UrlDecode(part);
    if (!bytes) {
        error = "not base64url";
        return std::nullopt;
    }
    std::string parseError;
    auto json = engine::JsonReader::Parse(*bytes, parseError, 8);
    if (!json || !json->is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return json;
}

std::int64_t NumberMember(const nlohmann::json& o, const char* name, bool& present) {
    auto it = o.find(name);
    present = it != o.end() && it->is_number();
    return present ? it->get<std::int64_t>() : 0;
}

}  // namespace

std::optional<IdTokenClaims> VerifyIdToken(const std::string& token, const nlohmann::json& jwks,
                                           const IdTokenCheck& check, std::string& error) {
    const auto dot1 = token.find('.');
    const auto dot2 = dot1 == std::string::npos ? std::string::npos : token.find('.', dot1 + 1);
    // Exactly two dots are required: "a.b.c" passes, "a.b" and "a.b.c.d" do not.
    if (dot2 == std::string::npos || token.find('.', dot2 + 1) != std::string::npos) {
        error = "ID token is not a signed token of three parts";
        return std::nullopt;
    }
    std::string why;
    auto header = DecodeJson(token.substr(0, dot1), why);
    if (!header) {
        error = "ID token header: " + why;
        return std::nullopt;
    }
    const std::string alg = Member(*header, "alg");
    // The code below relies on these being the only two values: whatever is not RS256 is treated
    // as an EC key.
    if (alg != "RS256" && alg != "ES256") {
        error = "ID token signed with an algorithm that is not accepted: '" + alg.substr(0, 16) + "'";
        return std::nullopt;
    }
    auto signature = crypto::Base64UrlDecode(token.substr(dot2 + 1));
    if (!signature) {
        error = "ID token signature is not base64url";
        return std::nullopt;
    }
    if (alg == "ES256") {
        signature = EcdsaToDer(*signature);
        if (!signature) {
            error = "ID token signature has the wrong length";
            return std::nullopt;
        }
    }

    // The key: the one named by "kid", else any key of the right type.
    const std::string kid = Member(*header, "kid");
    const std::string kty = alg == "RS256" ? "RSA" : "EC";
    // The signature covers the encoded header and payload with the dot between them, so this is
    // cut from the token as it came and not rebuilt from decoded JSON.
    const std::string signedPart = token.substr(0, dot2);
    bool verified = false;
    bool anyKey = false;
    if (jwks.is_object() && jwks.contains("keys") && jwks["keys"].is_array()) {
        for (const auto& jwk : jwks["keys"]) {
            if (!jwk.is_object() || Member(jwk, "kty") != kty) continue;
            if (!kid.empty() && Member(jwk, "kid") != kid) continue;
            // "alg" and "use" are optional in a key: an absent one does not rule the key out, a
            // different one does.
            if (!Member(jwk, "alg").empty() && Member(jwk, "alg") != alg) continue;
            if (!Member(jwk, "use").empty() && Member(jwk, "use") != "sig") continue;
            Pkey key = kty == "RSA" ? RsaKey(jwk) : EcKey(jwk);
            if (!key) continue;
            // Set only once the key could be built, so a matching entry with unusable values ends
            // in the "no key" error rather than the signature one.
            anyKey = true;
            if (VerifySignature(key.get(), signedPart, *signature)) {
                verified = true;
                break;
            }
        }
    }
    if (!anyKey) {
        error = "ID token: no key of the provider fits it";
        return std::nullopt;
    }
    if (!verified) {
        error = "ID token signature does not verify";
        return std::nullopt;
    }

    // Decoded only after the signature has verified, so no claim is read from an unverified token.
    auto payload = DecodeJson(token.substr(dot1 + 1, dot2 - dot1 - 1), why);
    if (!payload) {
        error = "ID token claims: " + why;
        return std::nullopt;
    }
    IdTokenClaims claims;
    claims.issuer = Member(*payload, "iss");
    claims.subject = Member(*payload, "sub");
    claims.email = Member(*payload, "email");
    claims.name = Member(*payload, "name");
    claims.picture = Member(*payload, "picture");
    claims.nonce = Member(*payload, "nonce");
    bool hasExp = false, hasIat = false;
    claims.expires = NumberMember(*payload, "exp", hasExp);
    claims.issuedAt = NumberMember(*payload, "iat", hasIat);

    if (claims.issuer != check.issuer) {
        error = "ID token from another issuer";
        return std::nullopt;
    }
    if (claims.subject.empty()) {
        error = "ID token names no subject";
        return std::nullopt;
    }
    bool forUs = false;
    int audiences = 0;
    if (auto aud = payload->find("aud"); aud != payload->end()) {
        if (aud->is_string()) {
            audiences = 1;
            forUs = aud->get<std::string>() == check.clientId;
        } else if (aud->is_array()) {
            for (const auto& a : *aud) {
                ++audiences;
                if (a.is_string() && a.get<std::string>() == check.clientId) forUs = true;
            }
        }
    }
    // With several audiences, "azp" must also name this client: for client "game", an "aud" of
    // ["game", "web"] needs "azp" to be "game".
    if (forUs && audiences > 1 && Member(*payload, "azp") != check.clientId) forUs = false;
    // An empty client id is refused outright, since it would otherwise equal an empty "aud".
    if (!forUs || check.clientId.empty()) {
        error = "ID token meant for another client";
        return std::nullopt;
    }
    // A missing expiry counts as expired. With "exp" 1000 and a leeway of 60, the token passes up
    // to 1060 and fails at 1061.
    if (!hasExp || claims.expires + check.leewaySeconds < check.now) {
        error = "ID token has expired";
        return std::nullopt;
    }
    // "iat" may be absent. With "iat" 1000 and a leeway of 60, the token passes from 940 on.
    if (hasIat && claims.issuedAt - check.leewaySeconds > check.now) {
        error = "ID token issued in the future";
        return std::nullopt;
    }
    if (!check.nonce.empty() && claims.nonce != check.nonce) {
        error = "ID token answers another sign-in (nonce)";
        return std::nullopt;
    }
    return claims;
}

}  // namespace net
