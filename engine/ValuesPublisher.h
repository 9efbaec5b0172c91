#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"

namespace engine {

/// Publishes named values for state dumps (engine::Values) while it is active
/// and enabled, and withdraws them when it stops being so. It is added beside
/// the component whose state it reads, so that gameplay code holds no dump
/// code and the values live exactly as long as that component's object.
///
///   auto* p = spawner.gameObject()->AddComponent<engine::ValuesPublisher>();
///   p->Add("balls", BallsInFlight);
class ValuesPublisher : public Component {
public:
    /// Adds a value, published on each enable (at once when already publishing).
    void Add(std::string key, std::function<nlohmann::json()> provider);

    /// Asked on each enable; while it says no, nothing is published (a
    /// duplicate of a one-instance component that is about to go). Empty: yes.
    std::function<bool()> publishWhen;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::pair<std::string, std::function<nlohmann::json()>>> entries_;
    bool publishing_ = false;
};

}  // namespace engine
