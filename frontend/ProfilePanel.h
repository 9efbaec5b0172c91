#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class RawImage;
class Text;
}  // namespace engine

/// The start menu's profile screen: the account's picture and display name,
/// the balls in the bag, and the logout button. It keeps nothing itself: it
/// asks the sign-in controller for the picture and the name, and reads the
/// bag from the start menu, each time it opens.
class ProfilePanel : public engine::Component {
public:
    engine::Ref<engine::RawImage> profileImage;
    engine::Ref<engine::Text> username;
    engine::Ref<engine::Text> ballsCount;

    void OnEnable() override;
    /// Signs out through the sign-in controller, back to the splash scene.
    void OnLogoutButtonClicked();
};
