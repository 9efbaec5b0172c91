/*
 * Mirrors its own list of providers into Values on enable and withdraws them on disable, using its
 * address as the owner.
 */
#include "engine/ValuesPublisher.h"

#include "engine/Values.h"

namespace engine {

void ValuesPublisher::Add(std::string key, std::function<nlohmann::json()> provider) {
    if (publishing_) Values::Publish(key, provider, this);
    entries_.emplace_back(std::move(key), std::move(provider));
}

void ValuesPublisher::OnEnable() {
    publishing_ = !publishWhen || publishWhen();
    if (!publishing_) return;
    for (const auto& [key, provider] : entries_) Values::Publish(key, provider, this);
}

void ValuesPublisher::OnDisable() {
    publishing_ = false;
    // A key since republished by another owner stays.
    Values::UnpublishOwner(this);
}

}  // namespace engine
