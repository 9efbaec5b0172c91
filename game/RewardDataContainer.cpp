#include "game/RewardDataContainer.h"

#include <cstdint>
#include <stdexcept>

nlohmann::ordered_json RewardDataContainer::ToJson() const {
    nlohmann::ordered_json j;
    j["RewardCounter"] = RewardCounter;
    j["Claim2xReward"] = Claim2xReward;
    j["NextRewardTime"] = NextRewardTime.ToIso();
    return j;
}

RewardDataContainer RewardDataContainer::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw std::runtime_error("RewardDataContainer is not a JSON object");
    RewardDataContainer r;
    if (auto it = j.find("RewardCounter"); it != j.end()) {
        if (!it->is_number_integer() || it->get<std::int64_t>() < INT32_MIN || it->get<std::int64_t>() > INT32_MAX)
            throw std::runtime_error("RewardCounter is not a 32-bit integer");
        r.RewardCounter = it->get<int>();
    }
    if (auto it = j.find("Claim2xReward"); it != j.end()) {
        if (!it->is_boolean()) throw std::runtime_error("Claim2xReward is not true or false");
        r.Claim2xReward = it->get<bool>();
    }
    if (auto it = j.find("NextRewardTime"); it != j.end()) {
        const auto t = it->is_string() ? engine::DateTime::ParseIso(it->get<std::string>()) : std::nullopt;
        if (!t) throw std::runtime_error("NextRewardTime is not a date-time");
        r.NextRewardTime = *t;
    }
    return r;
}
