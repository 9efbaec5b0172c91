#pragma once
#include <optional>
#include <string>
#include <vector>

#include "online/User.h"

namespace Tolvar {

/// The cloud registry ("users.txt"): every registered account once, in the
/// order they joined. Written as compact JSON with the members in
/// declaration order: {"users":[{"name":..,"emailId":..,"highScore":..}]}.
struct UsersData {
    std::vector<User> users;

    /// Compact JSON as above. Text that is not valid UTF-8 is written with
    /// replacement characters rather than failing.
    std::string ToJson() const;

    /// Reads a registry. Whitespace and member order do not matter, unknown
    /// members are ignored, a missing "users" is an empty list, a missing
    /// name or emailId is empty, a missing highScore is 0, and empty text is
    /// an empty registry. Anything else that is not a registry (not JSON, a
    /// "users" that is not a list, an entry that is not an object, a member
    /// of the wrong type, a highScore that is not a whole number in range)
    /// gives none, with `error` saying where: uploading it back as if it were
    /// empty would drop every other player.
    static std::optional<UsersData> FromJson(const std::string& text, std::string& error);

    /// The account's entry; null when it is not listed.
    User* Find(const std::string& name, const std::string& emailId);

    /// Adds the entries of `other` that this registry lacks, and raises an
    /// entry's score to the other's when that is higher. Nothing is removed
    /// and the order of this registry is kept. True when anything changed.
    bool Merge(const UsersData& other);

    bool operator==(const UsersData&) const = default;
};

}  // namespace Tolvar
