/*
 * Stores the daily reward streak and decides when a day counts and what it pays. AdvanceDay moves
 * RewardCounter along by calendar date, ChooseDouble trades the smaller payout for a longer
 * streak, and Collect pays out and starts over. They share NextRewardTime, which each successful
 * step sets to one day after now.
 */
#include "game/RewardDataContainer.h"

#include <cstdint>
#include <stdexcept>

nlohmann::ordered_json RewardDataContainer::ToJson() const {
    nlohmann::ordered_json j;
    j["RewardCounter"] = RewardCounter;
    j["Claim2xReward"] = Claim2xReward;
    j["NextRewardTime"] = NextRewardTime.ToRoundTrip();
    return j;
}

RewardDataContainer RewardDataContainer::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw std::runtime_error("RewardDataContainer is not a JSON object");
    RewardDataContainer r;
    if (auto it = j.find("RewardCounter"); it != j.end()) {
        // The unsigned test catches values above the int64 range, which would read as negative
        // numbers there.
        if (!it->is_number_integer() || it->get<std::int64_t>() < INT32_MIN || it->get<std::int64_t>() > INT32_MAX ||
            (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT32_MAX)))
            throw std::runtime_error("RewardCounter is not a 32-bit integer");
        r.RewardCounter = it->get<int>();
    }
    if (auto it = j.find("Claim2xReward"); it != j.end()) {
        if (!it->is_boolean()) throw std::runtime_error("Claim2xReward is not true or false");
        r.Claim2xReward = it->get<bool>();
    }
    if (auto it = j.find("NextRewardTime"); it != j.end()) {
        const auto t = it->is_string() ? engine::DateTime::ParseRoundTrip(it->get<std::string>()) : std::nullopt;
        if (!t) throw std::runtime_error("NextRewardTime is not a date-time");
        r.NextRewardTime = *t;
    }
    return r;
}

bool RewardDataContainer::AdvanceDay(engine::DateTime now) {
    const engine::DateTime today = now.Date();
    if (NextRewardTime == engine::DateTime::MinValue()) {
        RewardCounter = 1;
    } else if (today == NextRewardTime.Date()) {
        // Only dates are compared: after a claim at 22:00 the next day counts from midnight on. A
        // second call on the same day returns false, and a skipped day restarts at 1 and drops the
        // double.
        RewardCounter += 1;
    } else if (today > NextRewardTime.Date()) {
        Claim2xReward = false;
        RewardCounter = 1;
    } else {
        return false;
    }
    NextRewardTime = now.AddDays(1);
    return true;
}

int RewardDataContainer::Collect(engine::DateTime now, int days) {
    int amount = 0;
    // With days = 7, the double pays 50 at counter 7 and the plain reward 25 at counter 5;
    // otherwise nothing changes.
    if (Claim2xReward && RewardCounter == days)
        amount = 50;
    else if (!Claim2xReward && RewardCounter == days - 2)
        amount = 25;
    else
        return 0;
    Claim2xReward = false;
    NextRewardTime = now.AddDays(1);
    RewardCounter = 0;
    return amount;
}

bool RewardDataContainer::ChooseDouble(engine::DateTime now, int days) {
    if (RewardCounter != days - 2) return false;
    // The counter is kept, so AdvanceDay carries it on from 5 to 7.
    Claim2xReward = true;
    NextRewardTime = now.AddDays(1);
    return true;
}

bool RewardDataContainer::CanCollect() const {
    // Matches Collect only when that is called with days = 7.
    return (Claim2xReward && RewardCounter == 7) || (!Claim2xReward && RewardCounter == 5);
}
