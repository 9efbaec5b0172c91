#pragma once
#include <memory>
#include <optional>
#include <string>

/// Where the refresh token of the networked sign-in is kept between runs:
/// the desktop keyring (the Secret Service over D-Bus) where one runs,
/// otherwise a file in the data folder, encrypted and owner-only. One token
/// per provider and client. Nothing here logs the token.
namespace net {

class RefreshTokenStore {
public:
    virtual ~RefreshTokenStore() = default;
    /// Replaces the kept token. False with `error` when it could not be kept.
    virtual bool Save(const std::string& token, std::string& error) = 0;
    /// The kept token, or nullopt when there is none (or it cannot be read).
    virtual std::optional<std::string> Load() = 0;
    /// Forgets the kept token.
    virtual void Erase() = 0;
    /// "keyring" or "encrypted file", for the log.
    virtual std::string Kind() const = 0;
};

struct RefreshTokenStoreDef {
    std::string issuer;
    std::string clientId;
    std::string dataFolder;  ///< where the encrypted file goes
    std::string deviceId;    ///< binds the encrypted file to this machine
    bool tryKeyring = true;  ///< false: always the encrypted file (tests)
};

/// The keyring store when a keyring answers, else the encrypted file.
std::unique_ptr<RefreshTokenStore> MakeRefreshTokenStore(const RefreshTokenStoreDef& def);
/// The encrypted file alone: `dataFolder`/signin-token, owner-only. Its key
/// is derived (HKDF-SHA256) from the device id and a random salt kept in the
/// file; the provider and client are bound in as associated data.
std::unique_ptr<RefreshTokenStore> MakeEncryptedFileTokenStore(const RefreshTokenStoreDef& def);
/// The keyring alone; null when no keyring answers on the session bus.
std::unique_ptr<RefreshTokenStore> MakeKeyringTokenStore(const RefreshTokenStoreDef& def);

}  // namespace net
