#pragma once
#include <nlohmann/json.hpp>

#include "engine/DateTime.h"

/// The saved daily-streak record, kept in the record file "Reward": how many
/// calendar days the current streak has counted, whether the double reward
/// was chosen, and when the next visit counts.
struct RewardDataContainer {
    int RewardCounter = 1;
    bool Claim2xReward = false;
    /// Local time 24 hours after the streak last changed; the earliest
    /// date-time while never set.
    engine::DateTime NextRewardTime = engine::DateTime::MinValue();

    /// {"RewardCounter":N,"Claim2xReward":B,"NextRewardTime":"..."} in that
    /// order; the time in round-trip form with the local offset
    /// ("0001-01-01T00:00:00" while never set).
    nlohmann::ordered_json ToJson() const;
    /// Unknown members are ignored, missing ones keep their defaults; throws
    /// std::runtime_error when a member has the wrong type. A time with an
    /// offset is read back into local time.
    static RewardDataContainer FromJson(const nlohmann::json& j);

    /// Counts today's visit, by local calendar dates: the first visit ever is
    /// day 1, the first visit on the day after a change adds one, a later one
    /// restarts at day 1 without the double reward, and further visits on the
    /// day of a change change nothing. True when the record changed (the
    /// streak reminder is then due again).
    bool AdvanceDay(engine::DateTime now);

    /// Balls for a collect on a streak of `days` marks: 50 on the last day
    /// once the double reward was chosen, 25 two days before the last without
    /// it, otherwise 0 and nothing changes. A collect restarts the streak
    /// (counter 0, next visit counts from tomorrow).
    int Collect(engine::DateTime now, int days = 7);
    /// Chooses the double reward; only on the plain reward's day. True when
    /// chosen.
    bool ChooseDouble(engine::DateTime now, int days = 7);
    /// A reward can be collected now (the red dots' rule, days 5 and 7).
    bool CanCollect() const;

    bool operator==(const RewardDataContainer&) const = default;
};
