/*
 * Hands out random tokens that map to a user, and turns an e-mail address into a stable
 * identifier, a validity message or a masked form. A token resolves from Issue until RevokeAll,
 * with one mutex guarding the map between them. The profile helpers keep no state and can be
 * called in any order.
 */
#include "services/LocalAccounts.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>

namespace {
std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

// Length in code points of UTF-8 text.
std::size_t CodePoints(const std::string& s) {
    // Bytes of the form 10xxxxxx continue a character and are skipped, so a two-byte accented
    // letter counts once.
    return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace

std::string LocalTokenIssuer::Issue(const CloudUser& user) {
    unsigned char bytes[32];
    // Without random bytes there is no token: the empty result means failure, and nothing enters
    // the map.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    std::string token = "local." + Hex(bytes, sizeof bytes);
    std::lock_guard lock(mutex_);
    live_[token] = user;
    return token;
}

std::optional<CloudUser> LocalTokenIssuer::Verify(const std::string& token) const {
    std::lock_guard lock(mutex_);
    auto it = live_.find(token);
    if (it == live_.end()) return std::nullopt;
    return it->second;
}

void LocalTokenIssuer::RevokeAll() {
    std::lock_guard lock(mutex_);
    live_.clear();
}

std::string LocalUserId(const std::string& email) {
    std::string lower = email;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(lower.data(), lower.size(), digest, &length, EVP_sha256(), nullptr);
    // Twelve bytes of the digest become 24 hex digits, so an identifier has 30 characters.
    return "local-" + Hex(digest, 12);
}

std::string CheckLocalProfile(const std::string& displayName, const std::string& email) {
    auto blank = [](const std::string& s) {
        // Also true for an empty string, because all_of holds on an empty range.
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
    };
    auto hasControl = [](const std::string& s) {
        return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    };
    if (blank(displayName)) return "Enter a display name.";
    if (CodePoints(displayName) > 32 || hasControl(displayName)) return "A display name has at most 32 letters.";
    std::size_t at = email.find('@');
    bool shaped = at != std::string::npos && at > 0 && email.find('@', at + 1) == std::string::npos &&
                  email.find('.', at + 2) != std::string::npos && email.back() != '.' && email.size() <= 254 &&
                  !hasControl(email) && email.find(' ') == std::string::npos;
    if (!shaped) return "Enter an e-mail address like name@example.org.";
    return {};
}

std::string MaskEmail(const std::string& email) {
    std::size_t at = email.find('@');
    if (at == std::string::npos || at == 0) return "***";
    return email.substr(0, 1) + "***" + email.substr(at);
}
