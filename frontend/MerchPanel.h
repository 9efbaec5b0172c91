#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

/// A panel of the start menu with links to the game's merchandise pages.
/// Each link control passes its own address (a deployment setting).
class MerchPanel : public engine::Component {
public:
    /// The panel's red marker.
    engine::Ref<engine::GameObject> redIcon;

    /// Hides the marker and opens the address in the device's browser (an
    /// empty address opens nothing).
    void OnBuyButtonClicked(const std::string& url);

    void OnCreate() override;
};
