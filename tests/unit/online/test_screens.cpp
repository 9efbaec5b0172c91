// The online pieces of the real screens: the login button with the local
// profile form, the profile panel of the start menu, logout.
#include "OnlineFixture.h"

#include <fstream>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UI.h"
#include "frontend/ProfilePanel.h"
#include "frontend/StartScreen.h"
#include "services/LocalProfileForm.h"

// Drives the login and start scenes with simulated pointer presses and typed text, then checks the
// labels, the active scene, the stored sign-in flag and the files that result. The fixture finds a
// button by name, presses it at its centre and runs frames so that the scene can react. A test
// brings up the manager, loads a scene and runs a frame or two before it presses anything, because
// the named objects have to exist first. The last test uses no scene and works directly on the
// local sign-in service and its profile file.
void BuildLoginScene();     // scenes/LoginScene.cpp
void RegisterStartScene();  // scenes/StartScene.cpp

using namespace online_test;

namespace {

class OnlineScreensTest : public OnlineTest {
protected:
    // The scenes are registered under their names after the base set-up, so that the tests can
    // load "Login" and "Start" by name.
    void SetUp() override {
        OnlineTest::SetUp();
        engine::SceneManager::Register("Login", BuildLoginScene);
        RegisterStartScene();
    }
    // Press and release each get a frame of their own, so the UI sees the pointer go down in one
    // frame and up in the next. A failed ASSERT in here leaves only this helper; the calling test
    // goes on with its next line.
    void Press(const std::string& name) {
        engine::GameObject* b = engine::UI::FindClickableButton(name);
        ASSERT_NE(b, nullptr) << name;
        // The pointer is placed by position, not by object, so anything lying over the button's
        // centre would be in the way of the press.
        ASSERT_EQ(engine::UI::CoveringAt(b), nullptr) << name << " is covered";
        const engine::Vec2 c = engine::UI::CenterOf(b);
        engine::Input::PointerPress(c);
        engine::Engine::Frame(1 / 60.f);
        engine::Input::PointerRelease(c);
        engine::Engine::Frame(1 / 60.f);
    }
    // The text names no target, so a test presses the field it means first and types afterwards.
    void Type(const std::string& text) {
        engine::Input::TypeText(text);
        engine::Engine::Frame(1 / 60.f);
    }
    static std::string TextOf(const char* name) {
        auto* go = engine::GameObject::FindIncludingInactive(name);
        return go && go->GetComponent<engine::Text>() ? go->GetComponent<engine::Text>()->text : "<none>";
    }
    /// Whether a cloud sign-in succeeds (the local one completes at once).
    static bool Wait(const CloudTaskPtr<CloudUser>& task) { return task->Succeeded(); }
    /// The real local sign-in over the same tokens as the local cloud.
    std::shared_ptr<LocalSignInService> LocalSignIn() {
        auto local = std::make_shared<LocalSignInService>(dir + "/localProfile.json", tokens);
        return local;
    }
};

}  // namespace

TEST_F(OnlineScreensTest, TheFormSignsInAndTheMenuOpensThroughLoading) {
    auto local = LocalSignIn();
    manager = FirebaseManager::Create(local, cloud, picture);
    // This test creates the manager itself, to give it the real local sign-in, so it also sets the
    // bucket by hand.
    manager->myStorageBucket = "local://test/users";
    RunUntil([&] { return manager->Initialized(); });
    engine::SceneManager::LoadSceneNow("Login");
    engine::Engine::Frame(1 / 60.f);
    Press("loginButton");
    ASSERT_TRUE(LocalProfileForm::Instance);
    // The sign-in counts as running for as long as the form is open, not just during the click.
    EXPECT_TRUE(manager->IsSigningIn());
    Press("displayNameField");
    Type("Ana Lee");
    // Only the name is filled in at this point, so the e-mail check is the one that answers.
    Press("localSignInButton");
    EXPECT_EQ(TextOf("localProfileMessage"), "Enter an e-mail address like name@example.org.");
    EXPECT_TRUE(LocalProfileForm::Instance) << "a bad field keeps the form open";
    Press("emailField");
    Type("ana@example.org");
    EXPECT_EQ(TextOf("localProfileMessage"), "") << "the message goes once a field changes";
    Press("localSignInButton");
    EXPECT_FALSE(LocalProfileForm::Instance);
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::ActiveSceneName() == "Loading"; }));
    // "Loading" is only the scene in between; NextScene names the one that follows it.
    EXPECT_EQ(GameConstants::NextScene, "Start");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Signin(), 1);
    EXPECT_EQ(Registry(), R"({"users":[{"name":"Ana Lee","emailId":"ana@example.org","highScore":0}]})");
    // Kept for the next start's quiet sign-in, without any token.
    const std::string profile = ReadAll(dir + "/localProfile.json");
    EXPECT_NE(profile.find("\"signedIn\": true"), std::string::npos) << profile;
    EXPECT_EQ(profile.find(manager->RequestToken), std::string::npos);
}

// The six seconds run from the closing of the form. Counted from the click they would be over
// during the ten seconds spent on the form, and the first scene check would already find the menu.
TEST_F(OnlineScreensTest, TheMenuOpensSixSecondsAfterTheFormIsClosedNotAfterTheClick) {
    manager = FirebaseManager::Create(LocalSignIn(), cloud, picture);
    RunUntil([&] { return manager->Initialized(); });
    engine::SceneManager::LoadSceneNow("Login");
    engine::Engine::Frame(1 / 60.f);
    Press("loginButton");
    // The player takes ten seconds over the form.
    for (int i = 0; i < 600; ++i) engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Login");
    ASSERT_TRUE(LocalProfileForm::Instance);
    Press("localCancelButton");
    EXPECT_EQ(Signin(), 0);
    // 300 frames of 1/60 s make 5 s, still short of six. The 70 frames further down bring the
    // total to 370, about 6.17 s, which is just past the limit.
    for (int i = 0; i < 5 * 60; ++i) engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Login");
    for (int i = 0; i < 70; ++i) engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Start") << "on as a guest";
}

TEST_F(OnlineScreensTest, AGuestsProfileShowsGuestNoPictureAndTheBag) {
    SaveBag(17);
    Bring();
    engine::SceneManager::LoadSceneNow("Start");
    engine::Engine::RunFrames(2);
    Press("profilePanelButton");
    EXPECT_EQ(TextOf("username"), "Guest");
    EXPECT_EQ(TextOf("ballsCount"), "17");
    auto* image = engine::GameObject::FindIncludingInactive("profileImage")->GetComponent<engine::RawImage>();
    EXPECT_FALSE(image->texture);
    // Alpha 0 keeps the image invisible while it has no texture.
    EXPECT_EQ(image->color.a, 0.0f);
}

TEST_F(OnlineScreensTest, ASignedInProfileShowsTheNameAndThePictureAtOnceTheSecondTime) {
    Bring();
    SignIn("Ana Lee", "ana@example.org");
    engine::SceneManager::LoadSceneNow("Start");
    engine::Engine::RunFrames(2);
    Press("profilePanelButton");
    EXPECT_EQ(TextOf("username"), "Ana Lee");
    auto* image = engine::GameObject::FindIncludingInactive("profileImage")->GetComponent<engine::RawImage>();
    // The first opening has to wait for the fetch, so frames run until the texture arrives.
    ASSERT_TRUE(RunUntil([&] { return bool(image->texture); }));
    Press("closeButton");
    // Emptied by hand, so the check after reopening passes only if the opening sets the texture
    // again.
    image->texture.reset();
    // Opened again: the cached picture is there within the opening itself.
    engine::GameObject::FindIncludingInactive("profilePanel")->SetActive(true);
    // No frame runs between SetActive and this check. Opening through Press would run two frames
    // and could hide a late delivery.
    EXPECT_TRUE(image->texture);
    EXPECT_EQ(image->color.a, 1.0f);
}

TEST_F(OnlineScreensTest, LogoutGoesBackToTheTitleThroughLoading) {
    Bring();
    SignIn("Ana Lee", "ana@example.org");
    engine::SceneManager::LoadSceneNow("Start");
    engine::Engine::RunFrames(2);
    Press("profilePanelButton");
    Press("logoutButton");
    EXPECT_EQ(Signin(), 0);
    EXPECT_EQ(GameConstants::NextScene, "Splash");
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Loading");
    // Logout clears the stored flag but leaves the last user's name in the manager.
    EXPECT_EQ(manager->GetUserName(), "Ana Lee");
}

TEST_F(OnlineScreensTest, TheLocalProfileSignsInQuietlyNextTimeUntilASignOut) {
    auto local = LocalSignIn();
    {
        // A profile confirmed in an earlier run.
        std::ofstream(dir + "/localProfile.json")
            << R"({"displayName": "Ana Lee", "email": "ana@example.org", "signedIn": true})";
    }
    // The temporary stream above is closed at the end of its statement, so the whole profile is on
    // disk before it is read here. The task is complete on return, which is why no frame is run.
    auto quiet = local->SignInSilently();
    ASSERT_TRUE(quiet->Succeeded());
    EXPECT_EQ(quiet->Result().displayName, "Ana Lee");
    EXPECT_EQ(quiet->Result().pictureUrl, LocalSignInService::AvatarUrl("Ana Lee", "ana@example.org"));
    // The cloud accepts this token because both sides were built over the same token store.
    EXPECT_TRUE(Wait(cloud->Auth().SignInWithIdToken(quiet->Result().idToken)));
    local->SignOut();
    EXPECT_FALSE(local->SignInSilently()->Succeeded());
    EXPECT_FALSE(Wait(cloud->Auth().SignInWithIdToken(quiet->Result().idToken))) << "the token went with the sign-out";
    // A hand-edited profile that the form would refuse signs nobody in.
    std::ofstream(dir + "/localProfile.json") << R"({"displayName": "", "email": "x", "signedIn": true})";
    // The signedIn mark alone is not enough: the empty name and the address "x" are checked again
    // when the file is read.
    EXPECT_FALSE(local->SignInSilently()->Succeeded());
}
