#pragma once
#include "engine/Component.h"

/// The controller of "Login": the account sign-in button, or straight on to
/// the start menu as a guest.
class LoginPanel : public engine::Component {
public:
    /// Signs in through the sign-in controller, with the start menu opening
    /// 6 s later whatever the sign-in does; with no sign-in controller the
    /// menu opens at once.
    void OnLoginButtonClicked();
    /// Straight on to the menu, without an account.
    void OnGuestButtonClicked();
    /// Opens "Start" directly (not through "Loading").
    void LoadStartScene();
};
