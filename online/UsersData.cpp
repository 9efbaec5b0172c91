/*
 * Converts the account list to and from JSON text and folds one list into another. Reading is all
 * or nothing: the first bad entry discards what was gathered so far and leaves the reason in
 * `error`, while good entries keep their order in the text. Merging relies on Find, so it matches
 * accounts by the same exact name and address pair.
 */
#include "online/UsersData.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace Tolvar {

std::string UsersData::ToJson() const {
    // The ordered variant keeps members as inserted; plain nlohmann::json would sort them by key
    // and put emailId before name.
    nlohmann::ordered_json users = nlohmann::ordered_json::array();
    for (const User& u : this->users) {
        nlohmann::ordered_json e;
        e["name"] = u.name;
        e["emailId"] = u.emailId;
        e["highScore"] = u.highScore;
        users.push_back(std::move(e));
    }
    nlohmann::ordered_json top;
    top["users"] = std::move(users);
    return top.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<UsersData> UsersData::FromJson(const std::string& text, std::string& error) {
    error.clear();
    UsersData data;
    // Must come before the parser, which throws on empty input.
    if (text.empty()) return data;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, and also a number too large for a double (1e400),
        // which the parser reports as out of range rather than as a syntax error.
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "the registry is not a JSON object";
        return std::nullopt;
    }
    auto it = j.find("users");
    if (it == j.end() || it->is_null()) return data;
    if (!it->is_array()) {
        error = "\"users\" is not a list";
        return std::nullopt;
    }
    std::size_t index = 0;
    for (const auto& e : *it) {
        const std::string where = "entry " + std::to_string(index++);
        if (!e.is_object()) {
            error = where + " is not an object";
            return std::nullopt;
        }
        User u;
        for (const char* key : {"name", "emailId"}) {
            auto m = e.find(key);
            if (m == e.end() || m->is_null()) continue;
            if (!m->is_string()) {
                error = where + ": \"" + key + "\" is not a string";
                return std::nullopt;
            }
            (std::string(key) == "name" ? u.name : u.emailId) = m->get<std::string>();
        }
        if (auto m = e.find("highScore"); m != e.end() && !m->is_null()) {
            if (!m->is_number()) {
                error = where + ": \"highScore\" is not a number";
                return std::nullopt;
            }
            // Compared as a double first, so no conversion below overflows.
            const double d = m->get<double>();
            // A score of 12.5 fails the floor test, and 3000000000 is whole but above the int
            // maximum of 2147483647.
            if (d != std::floor(d) || d < double(std::numeric_limits<int>::min()) ||
                d > double(std::numeric_limits<int>::max())) {
                error = where + ": \"highScore\" is not a whole number in range";
                return std::nullopt;
            }
            // The parser stores 1e3 as a floating-point number, so it takes the second branch and
            // becomes 1000.
            u.highScore = m->is_number_integer() ? int(m->get<long long>()) : int(d);
        }
        data.users.push_back(std::move(u));
    }
    return data;
}

// The pointer leads into `users`, so it is valid only until the vector next grows or is
// reassigned.
User* UsersData::Find(const std::string& name, const std::string& emailId) {
    for (User& u : users)
        if (u.SameAccount(name, emailId)) return &u;
    return nullptr;
}

bool UsersData::Merge(const UsersData& other) {
    bool changed = false;
    for (const User& theirs : other.users) {
        if (User* mine = Find(theirs.name, theirs.emailId)) {
            if (mine->highScore < theirs.highScore) {
                mine->highScore = theirs.highScore;
                changed = true;
            }
        } else {
            // Later rounds search the appended entry too: if `other` lists a new account twice,
            // with 40 and then 70, it is added once and raised to 70.
            users.push_back(theirs);
            changed = true;
        }
    }
    return changed;
}

}  // namespace Tolvar
