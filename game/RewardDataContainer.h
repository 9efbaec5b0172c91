#pragma once
#include <nlohmann/json.hpp>

#include "engine/DateTime.h"

/// The saved daily-streak record, kept in the record file "Reward": how many
/// calendar days the current streak has counted, whether the double reward
/// was chosen, and when the next visit counts.
struct RewardDataContainer {
    int RewardCounter = 1;
    bool Claim2xReward = false;
    /// The earliest date-time while never set.
    engine::DateTime NextRewardTime = engine::DateTime::MinValue();

    /// {"RewardCounter":N,"Claim2xReward":B,"NextRewardTime":"YYYY-MM-DDTHH:MM:SS"} in that order.
    nlohmann::ordered_json ToJson() const;
    /// Unknown members are ignored, missing ones keep their defaults; throws
    /// std::runtime_error when a member has the wrong type.
    static RewardDataContainer FromJson(const nlohmann::json& j);

    bool operator==(const RewardDataContainer&) const = default;
};
