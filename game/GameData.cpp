/*
 * Converts the ball bag record to and from JSON, checking each known member on reading so that a
 * bad value throws instead of being silently converted.
 */
#include "game/GameData.h"

#include <cstdint>
#include <stdexcept>

nlohmann::ordered_json GameData::ToJson() const {
    nlohmann::ordered_json j;
    j["TotalBallInStock"] = TotalBallInStock;
    j["rewardTime"] = rewardTime;
    return j;
}

GameData GameData::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw std::runtime_error("GameData is not a JSON object");
    GameData data;
    if (auto it = j.find("TotalBallInStock"); it != j.end()) {
        // get does no range check, so the range is tested first. Unsigned values have their own
        // branch because 18446744073709551615 read as int64 would turn into -1 and pass.
        bool fits = (it->is_number_unsigned() && it->get<std::uint64_t>() <= std::uint64_t(INT32_MAX)) ||
                    (it->is_number_integer() && !it->is_number_unsigned() && it->get<std::int64_t>() >= INT32_MIN &&
                     it->get<std::int64_t>() <= INT32_MAX);
        if (!fits) throw std::runtime_error("TotalBallInStock is not a 32-bit integer");
        data.TotalBallInStock = it->get<int>();
    }
    if (auto it = j.find("rewardTime"); it != j.end()) {
        // A null text is an absent one: keep the default.
        if (it->is_string())
            data.rewardTime = it->get<std::string>();
        else if (!it->is_null())
            throw std::runtime_error("rewardTime is not a text");
    }
    return data;
}
