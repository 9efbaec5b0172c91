/*
 * Wraps OpenSSL's digest, cipher, key derivation and random calls in functions that take and
 * return byte strings, so a string here may hold zero bytes. Seal draws its nonce from RandomBytes
 * and joins nonce, ciphertext and tag into one string; Open cuts that string apart by the same two
 * lengths. Unusable input to the decoder or to Open comes back as nullopt, while a failure in
 * random bytes, key derivation or sealing throws. The functions share no state.
 */
#include "services/net/NetCrypto.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace net::crypto {

namespace {
// Seal and Open both rely on these two lengths: sealed data is the plain length plus 28, and
// changing either makes data sealed earlier unreadable.
constexpr std::size_t kNonce = 12;
constexpr std::size_t kTag = 16;

// Lets unique_ptr free the context on every way out, the throw in Seal and the nullopt returns in
// Open included.
struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
// Writes go straight into the string's buffer, so the string must already have its full size.
unsigned char* U(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
}  // namespace

std::string RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    // Throws rather than hand back the zero-filled string. A count of 0 skips the call and gives
    // an empty string.
    if (count && RAND_bytes(U(out), static_cast<int>(count)) != 1)
        throw std::runtime_error("the system's random source failed");
    return out;
}

std::string Base64UrlEncode(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (U(bytes)[i] << 16) | (U(bytes)[i + 1] << 8) | U(bytes)[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left over gives two characters, two bytes give three, with zero bits filling up the
    // last one: "M" becomes "TQ" and "Ma" becomes "TWE".
    if (i + 1 == bytes.size()) {
        const unsigned v = U(bytes)[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (U(bytes)[i] << 16) | (U(bytes)[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> Base64UrlDecode(const std::string& text) {
    std::string s = text;
    while (!s.empty() && s.back() == '=') s.pop_back();
    // Four characters carry three bytes, so a single extra one holds just six bits and cannot
    // complete a byte.
    if (s.size() % 4 == 1) return std::nullopt;
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char ch : s) {
        int v;
        // Plain base64's '+' and '/' are taken as well as '-' and '_'. A '=' anywhere but at the
        // end is refused.
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '-' || ch == '+') v = 62;
        else if (ch == '_' || ch == '/') v = 63;
        else return std::nullopt;
        // Spent bits fall off the top of the unsigned buffer without harm, as fewer than eight
        // unread bits remain between characters. "TWE" gives 19, 22, 4: after 'W' there are 12
        // bits, 'M' comes out and 4 stay; after 'E' there are 10, 'a' comes out and the last 2 are
        // dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

std::string Sha256(const std::string& bytes) {
    std::string out(32, '\0');
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), U(out), &len, EVP_sha256(), nullptr);
    return out;
}

std::string Hkdf(const std::string& inputKey, const std::string& salt, const std::string& info, std::size_t length) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    std::string out(length, '\0');
    std::size_t outLen = length;
    // The chain stops at the first step that fails. HKDF yields at most 255 hash blocks, 8160
    // bytes with SHA-256, so a greater length ends in the throw.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), U(salt), static_cast<int>(salt.size())) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), U(inputKey), static_cast<int>(inputKey.size())) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), U(info), static_cast<int>(info.size())) <= 0 ||
        EVP_PKEY_derive(ctx.get(), U(out), &outLen) <= 0)
        throw std::runtime_error("key derivation failed");
    return out;
}

std::string Seal(const std::string& key32, const std::string& plain, const std::string& associated) {
    if (key32.size() != 32) throw std::invalid_argument("Seal needs a 32-byte key");
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> ctx(EVP_CIPHER_CTX_new());
    const std::string nonce = RandomBytes(kNonce);
    std::string cipher(plain.size(), '\0');
    std::string tag(kTag, '\0');
    int len = 0;
    // GCM takes the associated data first, marked by a null output, then the text. The tag can be
    // read only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key32), U(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, U(associated), static_cast<int>(associated.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), U(cipher), &len, U(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), U(cipher) + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, U(tag)) != 1)
        throw std::runtime_error("encryption failed");
    // Five plain bytes give 12 + 5 + 16 = 33 bytes. The associated data is not stored, so Open's
    // caller must supply it again.
    return nonce + cipher + tag;
}

std::optional<std::string> Open(const std::string& key32, const std::string& sealed, const std::string& associated) {
    // The length check also keeps the subtractions below from wrapping. Exactly 28 bytes is a
    // sealed empty text.
    if (key32.size() != 32 || sealed.size() < kNonce + kTag) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> ctx(EVP_CIPHER_CTX_new());
    const std::string nonce = sealed.substr(0, kNonce);
    const std::string cipher = sealed.substr(kNonce, sealed.size() - kNonce - kTag);
    std::string tag = sealed.substr(sealed.size() - kTag);
    std::string plain(cipher.size(), '\0');
    int len = 0;
    // The tag has to be set before the final step, which compares it. Text decrypted up to then is
    // unproven and is dropped when the comparison fails.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key32), U(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, U(associated), static_cast<int>(associated.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), U(plain), &len, U(cipher), static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, U(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), U(plain) + len, &len) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace net::crypto
