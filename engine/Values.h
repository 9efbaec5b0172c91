#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// Named values that components publish for state dumps (scripts, tests).
namespace Values {
/// Publishes a provider under a key; a later Publish of the same key replaces it.
void Publish(const std::string& key, std::function<nlohmann::json()> provider, const void* owner = nullptr);
void Unpublish(const std::string& key);
void UnpublishOwner(const void* owner);
/// {key: provider(), ...} of every provider.
nlohmann::json Collect();
void Clear();
}  // namespace Values

}  // namespace engine
