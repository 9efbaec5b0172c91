#include "frontend/LoginPanel.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "online/FirebaseManager.h"

using Tolvar::FirebaseManager;

void LoginPanel::OnLoginButtonClicked() {
    FirebaseManager* firebase = FirebaseManager::Instance.get();
    if (!firebase) {
        LoadStartScene();
        return;
    }
    engine::Log::Info("Login Button Clicked!");
    firebase->OnSignInWithGoogle();
    StartRoutine(LoadStartSceneAfterSignIn());
}

engine::Routine LoginPanel::LoadStartSceneAfterSignIn() {
    // The 6 s count from the moment the player is done with the sign-in's
    // screen: counted from the click, they would take the form away while
    // the player is still typing.
    co_await engine::WaitWhile([] {
        FirebaseManager* firebase = FirebaseManager::Instance.get();
        return firebase && firebase->IsSigningIn();
    });
    co_await engine::Seconds(6);
    LoadStartScene();
}

void LoginPanel::OnGuestButtonClicked() { LoadStartScene(); }

void LoginPanel::LoadStartScene() { engine::SceneManager::LoadScene("Start"); }

void LoginPanel::DownLoad() {
    if (auto* firebase = FirebaseManager::Instance.get()) firebase->DownloadFileFromFirebase();
}

void LoginPanel::Upload() {
    if (auto* firebase = FirebaseManager::Instance.get()) firebase->UploadFileToFirebase();
}
