/*
 * Plays the identity provider for the token tests: it generates a key pair, publishes the public
 * half as a JSON key set and signs claims with the private half. A test hands the results of Sign
 * and Jwks to the verifier, which must find the key by what both say about it. The key is made
 * anew for each signer, so a token from one does not verify against the key set of another.
 */
#pragma once
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "services/net/NetCrypto.h"

// A signing key of the tests' own, and compact tokens signed with it.
class TestSigner {
public:
    enum class Alg { RS256, ES256 };
    // The key id has a default, so two signers made without one share the id but not the key.
    // Tests use this to present a forged token under a known id.
    explicit TestSigner(Alg alg, std::string kid = "test-key") : alg(alg), kid(std::move(kid)) {
        // The key size goes through a variadic call that reads a size_t, so the cast is needed: a
        // plain int would be passed with the wrong width.
        key.reset(alg == Alg::RS256 ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048))
                                    : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    }

    nlohmann::json Jwk() const {
        nlohmann::json jwk{{"kid", kid}, {"use", "sig"}};
        if (alg == Alg::RS256) {
            jwk["kty"] = "RSA";
            jwk["alg"] = "RS256";
            jwk["n"] = Bn(OSSL_PKEY_PARAM_RSA_N);
            jwk["e"] = Bn(OSSL_PKEY_PARAM_RSA_E);
        } else {
            // An uncompressed P-256 point is one format byte, then x and y of 32 bytes each: 1 +
            // 32 + 32 = 65. Hence x starts at offset 1 and y at 33.
            unsigned char point[65];
            size_t len = 0;
            EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &len);
            const std::string p(reinterpret_cast<char*>(point), len);
            jwk["kty"] = "EC";
            jwk["alg"] = "ES256";
            jwk["crv"] = "P-256";
            jwk["x"] = net::crypto::Base64UrlEncode(p.substr(1, 32));
            jwk["y"] = net::crypto::Base64UrlEncode(p.substr(33, 32));
        }
        return jwk;
    }
    nlohmann::json Jwks() const { return {{"keys", nlohmann::json::array({Jwk()})}}; }

    /// A token of these claims; `header` overrides members of the header.
    std::string Sign(const nlohmann::json& claims, const nlohmann::json& header = nlohmann::json::object()) const {
        nlohmann::json h{{"alg", alg == Alg::RS256 ? "RS256" : "ES256"}, {"kid", kid}, {"typ", "JWT"}};
        // Overrides change what the header says, not how the token is signed: with {"alg",
        // "HS256"} the signature is still made by this signer's own key.
        h.update(header);
        const std::string input =
            net::crypto::Base64UrlEncode(h.dump()) + "." + net::crypto::Base64UrlEncode(claims.dump());
        return input + "." + net::crypto::Base64UrlEncode(Signature(input));
    }

private:
    std::string Bn(const char* name) const {
        // Starting from null makes OpenSSL allocate the number, which is then freed here. The
        // bytes are big-endian without leading zeros, so the exponent 65537 takes three bytes and
        // encodes as "AQAB".
        BIGNUM* bn = nullptr;
        EVP_PKEY_get_bn_param(key.get(), name, &bn);
        std::string out(static_cast<size_t>(BN_num_bytes(bn)), '\0');
        BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
        BN_free(bn);
        return net::crypto::Base64UrlEncode(out);
    }

    std::string Signature(const std::string& input) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t len = 0;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key.get());
        // The first call has no buffer and reports the largest size a signature may take. The
        // second signs and sets the true length, which can be shorter for ECDSA, so the string is
        // cut to it afterwards.
        EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(input.data()), input.size());
        std::string sig(len, '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(input.data()), input.size());
        sig.resize(len);
        EVP_MD_CTX_free(ctx);
        if (alg == Alg::RS256) return sig;
        // DER to r and s side by side, 32 bytes each.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(sig.data());
        // The parser moves the pointer it is given, so it gets p and not the string's own data.
        ECDSA_SIG* es = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(sig.size()));
        std::string raw(64, '\0');
        // Padded to 32 bytes because r or s may have leading zeros that a plain conversion drops,
        // which would shift the other half.
        BN_bn2binpad(ECDSA_SIG_get0_r(es), reinterpret_cast<unsigned char*>(raw.data()), 32);
        BN_bn2binpad(ECDSA_SIG_get0_s(es), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
        ECDSA_SIG_free(es);
        return raw;
    }

    struct KeyDeleter {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    Alg alg;
    std::string kid;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
};
