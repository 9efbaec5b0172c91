#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "services/CloudService.h"

/// The identity tokens of the local mode. The local sign-in issues one per
/// sign-in for the profile entered; the local cloud authentication accepts
/// only tokens issued here and not yet revoked, so a made-up token signs
/// nobody in. Tokens are random (256 bits) and live in memory only.
/// Thread-safe.
class LocalTokenIssuer {
public:
    /// A fresh token for the profile.
    std::string Issue(const CloudUser& user);
    /// The profile of a live token; none when unknown or revoked.
    std::optional<CloudUser> Verify(const std::string& token) const;
    /// Revokes every token issued so far (a sign-out).
    void RevokeAll();

private:
    mutable std::mutex mutex_;
    std::map<std::string, CloudUser> live_;
};

/// A stable subject identifier for a local profile: its e-mail address,
/// lower-cased, hashed, so it is the same on every sign-in.
std::string LocalUserId(const std::string& email);
/// Checks a local profile's fields; empty when both are fine, else a short
/// message for the player ("Enter an e-mail address like name@example.org.").
std::string CheckLocalProfile(const std::string& displayName, const std::string& email);
/// An e-mail address fit for a log line: the first letter of the local part,
/// then "***" and the domain ("a***@example.org"); "***" when not an address.
std::string MaskEmail(const std::string& email);
