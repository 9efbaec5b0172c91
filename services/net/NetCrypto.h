#pragma once
#include <optional>
#include <string>

/// The small pieces of cryptography the sign-in needs, on OpenSSL: random
/// values, base64url, SHA-256, key derivation and authenticated encryption.
namespace net::crypto {

/// `count` bytes from the system's secure random source.
std::string RandomBytes(std::size_t count);
/// base64url without padding, as JOSE and PKCE use it.
std::string Base64UrlEncode(const std::string& bytes);
/// Accepts unpadded or padded base64url; nullopt on a character outside it.
std::optional<std::string> Base64UrlDecode(const std::string& text);
std::string Sha256(const std::string& bytes);
/// HKDF with SHA-256: `length` bytes from the input key material.
std::string Hkdf(const std::string& inputKey, const std::string& salt, const std::string& info, std::size_t length);
/// AES-256-GCM with a fresh 12-byte nonce: nonce, ciphertext and tag.
std::string Seal(const std::string& key32, const std::string& plain, const std::string& associated);
/// The inverse of `Seal`; nullopt when the key, the data or `associated` differ.
std::optional<std::string> Open(const std::string& key32, const std::string& sealed, const std::string& associated);

}  // namespace net::crypto
