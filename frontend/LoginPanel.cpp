#include "frontend/LoginPanel.h"

#include "engine/Scene.h"

// The desktop has no on-screen developer console to hide, and no sign-in
// controller is part of this build yet: the login button is the guest's way in.

void LoginPanel::OnLoginButtonClicked() { LoadStartScene(); }

void LoginPanel::OnGuestButtonClicked() { LoadStartScene(); }

void LoginPanel::LoadStartScene() { engine::SceneManager::LoadScene("Start"); }
