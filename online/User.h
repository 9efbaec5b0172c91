#pragma once
#include <string>

namespace Tolvar {

/// One account in the cloud registry. An account is the pair (emailId, name),
/// compared exactly: the same address under another name is another account.
struct User {
    std::string name;     ///< the display name
    std::string emailId;  ///< the e-mail address
    int highScore = 0;    ///< the running total last uploaded for this account

    bool SameAccount(const std::string& otherName, const std::string& otherEmail) const {
        return emailId == otherEmail && name == otherName;
    }
    bool operator==(const User&) const = default;
};

}  // namespace Tolvar
