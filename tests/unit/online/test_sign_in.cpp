// The account sign-in: start-up, interactive and silent sign-in, the name,
// the picture and logout.
#include "OnlineFixture.h"

#include "engine/render/Png.h"

using namespace online_test;

// Exercises the account sign-in against a scripted sign-in service, from start-up to logout, and
// then the profile picture. What start-up depends on, such as the settings, the stored flag and a
// saved picture, is put in place before Bring. A sign-in is then completed, failed or cancelled
// through the scripted service, and frames or a drain let the manager handle the outcome. The
// picture tests hand a callback to GetProfileSprite and check when it is called, how often and
// with which picture, some of them with a picture source whose bytes or failure they choose.
TEST_F(OnlineTest, FirstLaunchSignsInNobodyAndAskedForTheWebClientAndTheProfile) {
    ASSERT_EQ(DeploymentSettings::LoadText(R"({"webClientId":"client-7"})", "test"), "");
    Bring();
    // The stored flag is not set on a first launch, so no silent sign-in is even tried.
    EXPECT_EQ(signIn->silent, 0);
    ASSERT_FALSE(signIn->configured.empty());
    const SignInConfiguration& c = signIn->configured.back();
    EXPECT_EQ(c.webClientId, "client-7");
    EXPECT_TRUE(c.requestIdToken && c.requestProfile && c.requestEmail);
    EXPECT_FALSE(c.requestAuthCode || c.useGameSignIn || c.forceTokenRefresh || c.hidePopups);
}

TEST_F(OnlineTest, ASignedInPlayerIsSignedInSilentlyAtStartWithoutAnySceneChange) {
    // The stored flag is what makes start-up try the silent sign-in; the account below is what
    // that attempt finds.
    engine::Prefs::SetInt(PrefKeys::signin, 1);
    signIn->silentAccount = std::make_unique<SignInAccount>(SignInAccount{"Ana", "ana@example.org", "", ""});
    Bring();
    ASSERT_TRUE(RunUntil([&] { return manager->DisplayName == "Ana"; }));
    // The name can appear before the rest of the work is done, so the test settles before it
    // counts attempts and log lines.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(signIn->silent, 1);
    EXPECT_EQ(GameConstants::NextScene, "") << "no scene is loaded for a silent sign-in";
    EXPECT_EQ(Signin(), 1);
    EXPECT_EQ(Count("New user added"), 1);
}

TEST_F(OnlineTest, AFailedOrCancelledSignInLeavesSigninZeroAndTheAccountEmpty) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "failed");
        // Each pass starts from a clean state, so the second outcome cannot inherit anything from
        // the first.
        StartFresh();
        // The flag starts at 1, so the zero expected below has to be written during the run and is
        // not just the default.
        engine::Prefs::SetInt(PrefKeys::signin, 1);
        Bring();
        manager->OnSignInWithGoogle();
        EXPECT_TRUE(manager->IsSigningIn());
        if (cancel) signIn->Cancel();
        else signIn->Fail(CloudError::Unauthorised, "refused");
        // The outcome is handled inside a frame, so the manager still counts as signing in until
        // frames have run.
        engine::Engine::RunFrames(3);
        EXPECT_FALSE(manager->IsSigningIn());
        EXPECT_EQ(Signin(), 0);
        EXPECT_EQ(manager->DisplayName, "");
        EXPECT_EQ(manager->GetUserName(), "Guest");
        EXPECT_EQ(GameConstants::NextScene, "");
        EXPECT_FALSE(fs::exists(RegistryPath()));
    }
}

TEST_F(OnlineTest, CompletionsRunOnlyInsideAFrame) {
    Bring();
    manager->OnSignInWithGoogle();
    std::thread worker([&] { signIn->Complete("Ana", "ana@example.org"); });
    // Joining first makes sure the completion has already happened. The empty name below therefore
    // shows that it is waiting in the queue, not that the worker is slow.
    worker.join();
    EXPECT_EQ(manager->DisplayName, "") << "handled on the main thread, not on the worker";
    engine::MainThread::Drain();
    EXPECT_EQ(manager->DisplayName, "Ana");
}

TEST_F(OnlineTest, UserNameIsGuestBeforeAnySignInAndTheLastNameAfterALogout) {
    Bring();
    EXPECT_EQ(manager->GetUserName(), "Guest");
    SignIn("Ana", "ana@example.org");
    EXPECT_EQ(manager->GetUserName(), "Ana");
    // Cleared after the sign-in, so the value read below can only come from Logout.
    GameConstants::NextScene.clear();
    manager->Logout();
    EXPECT_EQ(Signin(), 0);
    EXPECT_EQ(GameConstants::NextScene, "Splash");
    EXPECT_EQ(signIn->signOuts, 1);
    EXPECT_EQ(cloud->Auth().CurrentUser(), nullptr);
    EXPECT_EQ(manager->GetUserName(), "Ana");
    EXPECT_EQ(manager->DisplayName, "Ana") << "the account's fields stay";
    // NextScene is set within the call, but the change of scene is checked only after frames have
    // run.
    engine::Engine::RunFrames(2);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Loading");
}

TEST_F(OnlineTest, TheLogNeverHoldsATokenOrAWholeAddress) {
    Bring();
    SignIn("Ana", "ana.lee@example.org");
    // Searching for an empty string succeeds at position 0 of every line, so an empty token would
    // make the loop below fail with a misleading message.
    ASSERT_FALSE(manager->RequestToken.empty());
    EXPECT_EQ(Count("a***@example.org"), 1);
    for (const std::string& line : engine::Log::Lines()) {
        EXPECT_EQ(line.find(manager->RequestToken), std::string::npos) << line;
        EXPECT_EQ(line.find("ana.lee@"), std::string::npos) << line;
    }
}

// --- The picture ---

namespace {
// The picture a callback delivers, and how often.
struct Delivered {
    engine::TexturePtr last;
    int count = 0;
    // The callback keeps a pointer to this object, so the object must stay in place and outlive
    // any delivery still pending. A null texture is counted too, which is why a test checks last
    // as well as count.
    std::function<void(engine::TexturePtr)> Callback() {
        return [this](engine::TexturePtr t) {
            last = std::move(t);
            ++count;
        };
    }
};

// The tests tell pictures apart by the red byte alone, which survives because PNG is lossless.
// Comparing a saved file with a fresh SolidPng also relies on the encoder giving the same bytes
// for the same pixels.
std::string SolidPng(std::uint8_t red) {
    engine::Image img(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            auto* p = img.Pixel(x, y);
            p[0] = red;
            p[3] = 255;
        }
    return engine::EncodePng(img);
}
}  // namespace

TEST_F(OnlineTest, ThePictureIsFetchedCachedSavedAndDeliveredAtOnceTheSecondTime) {
    Bring();
    SignIn("Ana", "ana@example.org");
    Delivered first, second;
    manager->GetProfileSprite(first.Callback());
    ASSERT_TRUE(RunUntil([&] { return first.count == 1; }));
    ASSERT_TRUE(first.last);
    EXPECT_EQ(first.last->width(), 256);
    EXPECT_TRUE(fs::exists(dir + "/Profile.png"));
    manager->GetProfileSprite(second.Callback());
    EXPECT_EQ(second.count, 1) << "delivered within the call";
    // The very same texture object comes back, not a second one decoded from the file.
    EXPECT_EQ(second.last, first.last);
}

TEST_F(OnlineTest, AGuestGetsTheSavedPictureOnlyFromTheSecondOpening) {
    WriteAll(dir + "/Profile.png", SolidPng(200));
    Bring();
    Delivered first, second;
    manager->GetProfileSprite(first.Callback());
    engine::Engine::RunFrames(3);
    // The file is there from the start, yet the first call delivers nothing even after three
    // frames. The second call delivers within itself, with no frame in between.
    EXPECT_EQ(first.count, 0);
    manager->GetProfileSprite(second.Callback());
    ASSERT_EQ(second.count, 1);
    EXPECT_EQ(second.last->image().rgba[0], 200);
}

TEST_F(OnlineTest, BytesThatAreNoPictureAreRejectedWithALogLineAndTheOldFileKept) {
    auto scripted = std::make_shared<OnlineScriptedPicture>();
    // The fetch succeeds here and only the content is wrong, so it is the decoding that has to
    // refuse it before the saved file is overwritten.
    scripted->bytes = "<html>not a picture</html>";
    WriteAll(dir + "/Profile.png", SolidPng(10));
    Bring(nullptr, scripted);
    SignIn("Ana", "ana@example.org", "https://pictures.example.org/ana");
    Delivered got;
    manager->GetProfileSprite(got.Callback());
    engine::Engine::RunFrames(5);
    EXPECT_EQ(got.count, 0);
    EXPECT_GE(Count("The profile picture was rejected: not a picture"), 1);
    EXPECT_EQ(ReadAll(dir + "/Profile.png"), SolidPng(10));
    EXPECT_EQ(scripted->asked.front(), "https://pictures.example.org/ana");
}

TEST_F(OnlineTest, AFailedPictureFetchDeliversNothingAndKeepsTheOldFile) {
    auto scripted = std::make_shared<OnlineScriptedPicture>();
    // Here the fetch itself fails, so there are no bytes to judge or save.
    scripted->failure = CloudError::Timeout;
    WriteAll(dir + "/Profile.png", SolidPng(10));
    Bring(nullptr, scripted);
    SignIn("Ana", "ana@example.org", "https://pictures.example.org/ana");
    Delivered got;
    manager->GetProfileSprite(got.Callback());
    engine::Engine::RunFrames(5);
    EXPECT_EQ(got.count, 0);
    EXPECT_EQ(ReadAll(dir + "/Profile.png"), SolidPng(10));
}

TEST_F(OnlineTest, AnotherAccountInTheSameRunGetsItsOwnPicture) {
    auto scripted = std::make_shared<OnlineScriptedPicture>();
    scripted->bytes = SolidPng(30);
    Bring(nullptr, scripted);
    SignIn("Ana", "ana@example.org", "https://pictures.example.org/ana");
    Delivered ana;
    manager->GetProfileSprite(ana.Callback());
    ASSERT_TRUE(RunUntil([&] { return ana.count == 1; }));
    manager->Logout();
    // Changed between the two accounts: a red of 30 at the end would be the first account's cached
    // picture, while 240 proves a new fetch.
    scripted->bytes = SolidPng(240);
    SignIn("Bob", "bob@example.org", "https://pictures.example.org/bob");
    Delivered bob;
    manager->GetProfileSprite(bob.Callback());
    ASSERT_TRUE(RunUntil([&] { return bob.count == 1; }));
    EXPECT_EQ(bob.last->image().rgba[0], 240) << "not the first account's picture";
}
