#pragma once
#include "engine/Component.h"
#include "engine/Routine.h"

/// The controller of "Login": the account sign-in button, or straight on to
/// the start menu as a guest.
class LoginPanel : public engine::Component {
public:
    /// Signs in through the sign-in controller; the start menu opens 6 s
    /// after the sign-in's own screen (the profile form, the browser) has
    /// closed, whatever the sign-in does. With no sign-in controller the
    /// menu opens at once.
    void OnLoginButtonClicked();
    /// Straight on to the menu, without an account.
    void OnGuestButtonClicked();
    /// Opens "Start" directly (not through "Loading").
    void LoadStartScene();
    /// Synchronise the registry now; the stand-alone upload (which merges
    /// the local copy into the registry). Nothing without a sign-in controller.
    void DownLoad();
    void Upload();

private:
    engine::Routine LoadStartSceneAfterSignIn();
};
