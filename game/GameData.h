#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"

/// The saved ball bag.
struct GameData {
    int TotalBallInStock = 0;
    /// Local date-time (general en-US text) from which the next daily gift
    /// may be claimed; the earliest date-time in a new record.
    std::string rewardTime = engine::DateTime::MinValue().ToGeneral();

    /// {"TotalBallInStock":N,"rewardTime":"..."} in that order.
    nlohmann::ordered_json ToJson() const;
    /// Unknown members are ignored, missing ones keep their defaults; throws
    /// std::runtime_error when a member has the wrong type.
    static GameData FromJson(const nlohmann::json& j);

    bool operator==(const GameData&) const = default;
};
