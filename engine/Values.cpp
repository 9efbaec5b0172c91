/*
 * Keeps one process-wide table of keys and providers, and runs the providers only when Collect
 * builds the JSON object.
 */
#include "engine/Values.h"

#include <map>

namespace engine::Values {

namespace {
struct Entry {
    std::function<nlohmann::json()> provider;
    const void* owner;
};
// Built on first use, so publishing during another file's static initialisation works.
std::map<std::string, Entry>& Providers() {
    static std::map<std::string, Entry> m;
    return m;
}
}  // namespace

void Publish(const std::string& key, std::function<nlohmann::json()> provider, const void* owner) {
    Providers()[key] = {std::move(provider), owner};
}

void Unpublish(const std::string& key) { Providers().erase(key); }

// A null owner matches every entry that was published without one.
void UnpublishOwner(const void* owner) {
    std::erase_if(Providers(), [owner](const auto& kv) { return kv.second.owner == owner; });
}

nlohmann::json Collect() {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [k, e] : Providers())
        if (e.provider) out[k] = e.provider();
    return out;
}

void Clear() { Providers().clear(); }

}  // namespace engine::Values
