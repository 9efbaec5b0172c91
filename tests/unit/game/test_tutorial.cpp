// The tutorial: the five-step lesson on its real scene, and the tutorial's
// ball against stand-in walkers.
#include <string>

#include "ball/BallFlight.h"
#include "ball/SwipeHandler.h"
#include "ball/TrajectoryHandler.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Text.h"
#include "game/SoundManager.h"
#include "test_field_fixture.h"
#include "tutorial/FootballHandlerTutorial.h"
#include "tutorial/FootballSpawnerTutorial.h"
#include "tutorial/TutorialManager.h"

// Runs the tutorial frame by frame and checks what is shown, counted and played at chosen moments.
// TutorialTest loads the real scene and calls the spawner and the manager directly, while
// TutorialBallTest builds a walker, a manager and a ball by hand so that one flight can be
// followed. The lesson's progress is read through static state such as the swipe switch, the game
// constants and the audio history, so a test sets these to the opposite of the expected result, or
// clears them, before acting. Deadlines are checked shortly before and shortly after they fall
// due.
void RegisterTutorialScene();  // scenes/TutorialScene.cpp

namespace tutorial_test {
namespace {

using engine::GameObject;
using engine::Vec3;
using Tolvar::Brisko::SwipeHandler;

constexpr const char* kStep1 = "Move the ball left or right along the grey patch";
constexpr const char* kStep2 = "Now Aim forward and release";
constexpr const char* kStep3 = "Now lets try a Nutmeg";
// A firm straight kick up the screen.
constexpr Vec3 kKick{0, -3, 0};

// A null object counts as not shown, so EXPECT_FALSE also passes for an object that was never
// created; only EXPECT_TRUE proves that it exists.
bool Shown(GameObject* go) { return go && go->activeSelf(); }
// The cast is unchecked: it is valid only while the installed platform device is a
// RecordingDevice.
int Vibrations() { return static_cast<engine::RecordingDevice&>(engine::Platform::device()).vibrations; }
int Balls() {
    int n = 0;
    for (const auto& o : engine::SceneManager::ActiveScene()->objects()) n += o->name == "ball";
    return n;
}
// Counts since the history was last cleared, so a test that expects an exact number clears it just
// before the action.
int Plays(const std::string& clip) {
    int n = 0;
    for (const auto& r : engine::Audio::History()) n += r.clipName == clip;
    return n;
}

class TutorialTest : public field_test::FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the scene would load on a half-built run.
        if (HasFatalFailure()) return;
        Tolvar::Brisko::TrajectoryHandler::OnEndFiring.Clear();
        // Swiping is turned on before the scene loads, so that finding it off afterwards shows
        // that the tutorial switched it off.
        SwipeHandler::SetCanSwipe(true);
        for (const char* name : {"Loading", "Game", "Start"}) engine::SceneManager::Register(name, [] {});
        RegisterTutorialScene();
        engine::SceneManager::LoadSceneNow("Tutorial");
        t = TutorialManager::Instance.get();
        ASSERT_NE(t, nullptr);
        spawner = GameObject::FindIncludingInactive("launcher")->GetComponent<FootballSpawnerTutorial>();
        ASSERT_NE(spawner, nullptr);
        engine::Engine::Frame(0.01f);  // the first frame
    }
    void TearDown() override {
        Tolvar::Brisko::TrajectoryHandler::OnEndFiring.Clear();
        FieldTest::TearDown();
    }
    // Seconds since the scene's first frame.
    double Since() const { return engine::Time::time - start_; }
    // Takes a moment on the scene's clock, not a duration, so frames run in between do not shift
    // later checks. After a release at 0.5 s and its three frames, Since() is about 0.53, and
    // AdvanceTo(1.6) runs only the remaining 1.07 s. Moments must therefore be given in rising
    // order.
    void AdvanceTo(double sinceStart) { Advance(sinceStart - Since()); }
    void Release() {
        spawner->OnDown();
        spawner->OnUp();
        engine::Engine::RunFrames(3, 0.01f);
    }
    // A hidden line reads as "", whatever text it still holds, so expecting "" checks that the
    // player sees nothing.
    std::string Info() const { return Shown(t->infoText->gameObject()) ? t->infoText->text : ""; }

    TutorialManager* t = nullptr;
    FootballSpawnerTutorial* spawner = nullptr;

private:
    // Read when the fixture is constructed, which googletest does before SetUp. The clock must not
    // move before the scene loads, or every AdvanceTo moment would be shifted.
    double start_ = engine::Time::time;
};

TEST_F(TutorialTest, EntryShowsCountsWithSwipingOffAndTheFirstLineForFourSeconds) {
    EXPECT_EQ(t->ballbagText->text, "200");
    EXPECT_EQ(t->currentBagText->text, "X10");
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    EXPECT_EQ(engine::Prefs::GetInt("tuto"), 1);
    EXPECT_FALSE(Shown(t->player)) << "the walker waits for step 3";
    for (GameObject* hidden : {t->stockObject, t->currentObject, t->TapHere, t->messagePanel, t->QuitPanel})
        EXPECT_FALSE(Shown(hidden)) << hidden->name;
    // 0.05 s either side of the 4 s limit; a check at exactly 4.0 would depend on how the frame
    // steps add up.
    AdvanceTo(3.95);
    EXPECT_EQ(Info(), kStep1);
    AdvanceTo(4.05);
    EXPECT_EQ(Info(), "");
}

TEST_F(TutorialTest, FirstReleaseStartsStepTwoOnceAndLinesAreNotQueued) {
    AdvanceTo(0.5);
    Release();
    EXPECT_TRUE(spawner->gotoStep2);
    EXPECT_FALSE(SwipeHandler::CanSwipe()) << "step 2 switches swiping off";
    // Two timers overlap here. The release at 0.5 s brings the second line by 1.6 s, but the timer
    // of the first line has been running since entry and hides the shared label at 4 s. Step 2
    // keeps its own count and gives swiping back by 5.6 s.
    AdvanceTo(1.6);
    EXPECT_EQ(Info(), kStep2) << "replaces the step 1 line";
    AdvanceTo(4.05);
    EXPECT_EQ(Info(), "") << "hidden when the step 1 line's own 4 s are over";
    AdvanceTo(5.6);
    EXPECT_TRUE(SwipeHandler::CanSwipe()) << "on after the waited-for line";

    Release();  // a second drag does not restart the step
    // After the first release the line was up within 1.1 s. This is 2.4 s after the second one, so
    // a restarted step would show its line here and have swiping off.
    AdvanceTo(8.0);
    EXPECT_EQ(Info(), "");
    EXPECT_TRUE(SwipeHandler::CanSwipe());
}

TEST_F(TutorialTest, FirstThrowStartsStepThreeAndTheWalkerComesSixSecondsLater) {
    spawner->SpawnPlayer(kKick);
    GameObject* ball = GameObject::FindIncludingInactive("ball");
    ASSERT_NE(ball, nullptr) << "a throw with no game manager and no hand balls";
    EXPECT_TRUE(ball->GetComponent<FootballHandlerTutorial>()->playerManager.empty())
        << "thrown before the walker is shown: no walker to nutmeg";
    EXPECT_TRUE(spawner->gotoStep3);
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    AdvanceTo(1.5);
    EXPECT_EQ(Info(), kStep3);
    spawner->SpawnPlayer(kKick);  // unlimited throws; no second step 3
    spawner->SpawnPlayer(kKick);
    EXPECT_EQ(Balls(), 3);
    // The walker and swiping must both arrive between these two checks, counted from the first
    // throw; the two later throws, made at 1.5 s, must not move that moment.
    AdvanceTo(5.95);
    EXPECT_FALSE(Shown(t->player));
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    AdvanceTo(6.05);
    EXPECT_TRUE(Shown(t->player));
    EXPECT_TRUE(SwipeHandler::CanSwipe());
    AdvanceTo(7.5);
    EXPECT_EQ(Info(), "") << "step 3 ran once";
}

TEST_F(TutorialTest, NutmegStepHidesTheWalkerExplainsTheBagAndThenShowsIt) {
    // Started earlier, the hiding of the first line at 4 s would cut into the lines checked below.
    // Step 3 is skipped, so the walker and swiping are switched on by hand; otherwise the checks
    // that step 4 turns them off would prove nothing.
    AdvanceTo(4.5);  // the first line is over
    t->player->SetActive(true);
    SwipeHandler::SetCanSwipe(true);
    t->Step4();
    EXPECT_FALSE(SwipeHandler::CanSwipe());
    struct Moment {
        double at;  // seconds after the nutmeg
        const char* line;
        bool walker, bag;
    };
    const double nutmeg = Since();
    // The rows come in pairs around the changes at 0.5, 4.5, 5.5, 9.5 and 13.5 s: the walker goes
    // as the praise appears, a line stays for 4 s, one second of silence follows the praise, and
    // the bag appears when the last line ends. Keep the rows in rising order, since time only
    // moves forward.
    for (Moment m : {Moment{0.45, "", true, false},
                     Moment{0.55, "Well done!", false, false},
                     Moment{4.45, "Well done!", false, false},
                     Moment{4.55, "", false, false},
                     Moment{5.45, "", false, false},
                     Moment{5.55, "All bonus, gifts and rewards would accumulate in the ball bag", false, false},
                     Moment{9.45, "All bonus, gifts and rewards would accumulate in the ball bag", false, false},
                     Moment{9.55, "Tap on the bag to transfer balls to your current account", false, false},
                     Moment{13.45, "Tap on the bag to transfer balls to your current account", false, false},
                     Moment{13.55, "", false, true}}) {
        AdvanceTo(nutmeg + m.at);
        EXPECT_EQ(Info(), m.line) << m.at << " s";
        EXPECT_EQ(Shown(t->player), m.walker) << m.at << " s";
        for (GameObject* go : {t->stockObject, t->currentObject, t->TapHere})
            EXPECT_EQ(Shown(go), m.bag) << go->name << " at " << m.at << " s";
        EXPECT_FALSE(SwipeHandler::CanSwipe()) << "swiping stays off, at " << m.at << " s";
    }
    EXPECT_FALSE(Shown(t->messagePanel)) << "the question waits for a tap on the bag";
}

// Labels are cut at the screen's edge, not shrunk: each must fit its rect,
// and the instruction line must hold every one of the lesson's lines.
TEST_F(TutorialTest, EveryLabelAndEveryInstructionFitsItsRect) {
    ASSERT_TRUE(engine::Text::FontsAvailable());
    // Allows one unit of overshoot on either axis. EXPECT rather than ASSERT lets one run list all
    // the labels that are too long.
    auto fits = [](engine::Text* text) {
        const engine::Vec2 need = text->PreferredSize();
        const engine::Vec2 room = text->gameObject()->GetComponent<engine::RectTransform>()->Size();
        EXPECT_LE(need.x, room.x + 1) << text->gameObject()->name << ": \"" << text->text << "\"";
        EXPECT_LE(need.y, room.y + 1) << text->gameObject()->name << ": \"" << text->text << "\"";
    };
    for (const auto& o : engine::SceneManager::ActiveScene()->objects())
        for (engine::Text* text : o->GetComponents<engine::Text>())
            if (text != t->infoText) fits(text);
    // The longest count the hand can show in the lesson: its 10 balls plus the 200 from the bag.
    t->currentBagText->text = "X210";  // the whole bag moved into the hand
    fits(t->currentBagText);
    for (const char* line : {kStep1, kStep2, kStep3, "Well done!",
                             "All bonus, gifts and rewards would accumulate in the ball bag",
                             "Tap on the bag to transfer balls to your current account"}) {
        t->infoText->text = line;
        fits(t->infoText);
    }
}

TEST_F(TutorialTest, BallThroughTheLegsIsDrawnBehindTheWalker) {
    spawner->SpawnPlayer(kKick);
    GameObject* ball = GameObject::FindIncludingInactive("ball");
    ASSERT_NE(ball, nullptr);
    auto* handler = ball->GetComponent<FootballHandlerTutorial>();
    const int walker = t->player->GetComponent<engine::SpriteRenderer>()->sortingOrder;
    auto* sprite = ball->GetComponent<engine::SpriteRenderer>();
    // The drawing order is read again only after a frame, because the ball sets it during its own
    // update.
    engine::Engine::Frame(0.01f);
    EXPECT_GT(sprite->sortingOrder, walker) << "in front while it has not gone through";
    handler->isPassThroughPlayer = true;  // as its nutmeg sets it
    engine::Engine::Frame(0.01f);
    EXPECT_LT(sprite->sortingOrder, walker);
}

TEST_F(TutorialTest, ReleaseAfterThePauseFlagThrowsNothingAndKeepsStepThree) {
    GameConstants::pause = true;
    spawner->SpawnPlayer(kKick);
    EXPECT_FALSE(GameConstants::pause);
    EXPECT_EQ(GameObject::FindIncludingInactive("ball"), nullptr);
    EXPECT_FALSE(spawner->gotoStep3);
    // The flag costs exactly one release: the call above cleared it and threw nothing, so this
    // identical call throws and starts step 3.
    spawner->SpawnPlayer(kKick);
    EXPECT_NE(GameObject::FindIncludingInactive("ball"), nullptr);
    EXPECT_TRUE(spawner->gotoStep3);
}

TEST_F(TutorialTest, BagTapsMoveOneBallEachAndTheQuestionFollowsTwoSecondsAfterTheFirst) {
    SoundManager::SetSound(false);
    engine::Audio::ClearHistory();
    t->OnBallBagClicked();
    t->OnBallBagClicked();  // the picture is still flying: ignored
    EXPECT_EQ(t->totalBall, 199);
    EXPECT_EQ(Plays("CoinCollect"), 1) << "played whatever the sound switch says";
    // The bag's number drops at the tap, but both labels are checked only now, once the picture
    // has landed.
    Advance(0.35);
    EXPECT_EQ(t->ballbagText->text, "199");
    EXPECT_EQ(t->currentBagText->text, "X11");
    EXPECT_FALSE(Shown(t->ballTranform->gameObject()));
    t->OnBallBagClicked();
    Advance(0.35);
    EXPECT_EQ(t->ballbagText->text, "198");
    EXPECT_EQ(t->currentBagText->text, "X12");
    // The question is timed from the first tap, made right after the first frame. Had the second
    // accepted tap, about 0.35 s later, restarted the wait, the panel would still be hidden at
    // 2.05 s.
    AdvanceTo(1.95);
    EXPECT_FALSE(Shown(t->messagePanel));
    AdvanceTo(2.05);
    EXPECT_TRUE(Shown(t->messagePanel));

    t->totalBall = 0;  // an empty bag gives nothing
    Advance(0.1);
    t->OnBallBagClicked();
    Advance(0.35);
    // 12 is the 10 balls at the start plus the two accepted taps.
    EXPECT_EQ(t->currentBall, 12);
}

struct ExitCase {
    void (TutorialManager::*click)();
    const char* next;
};

TEST_F(TutorialTest, YesGoesToTheGameAndNoToTheMenuThroughLoading) {
    for (ExitCase c : {ExitCase{&TutorialManager::OnYesButtonClicked, "Game"},
                       ExitCase{&TutorialManager::OnNoButtonClicked, "Start"},
                       ExitCase{&TutorialManager::OnLeaveButtonClicked, "Start"}}) {
        // The previous click left "Loading" active, so the tutorial is loaded again for the next
        // button. The manager is then fetched through Instance, because `t` still points to the
        // one from SetUp.
        engine::SceneManager::LoadSceneNow("Tutorial");
        engine::Engine::Frame(0.01f);
        (TutorialManager::Instance.get()->*c.click)();
        engine::Engine::Frame(0.01f);
        EXPECT_EQ(engine::SceneManager::ActiveScene()->name, "Loading") << c.next;
        EXPECT_EQ(GameConstants::NextScene, c.next);
    }
}

TEST_F(TutorialTest, BackKeyShowsTheQuitPanelAndTheLessonGoesOn) {
    engine::Input::BackKey(true);
    engine::Engine::Frame(0.01f);
    engine::Input::BackKey(false);
    engine::Engine::Frame(0.01f);
    EXPECT_TRUE(Shown(t->QuitPanel));
    // The panel does not stop the clock, which is why the first line can still run out at 4 s.
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    AdvanceTo(4.05);
    EXPECT_EQ(Info(), "") << "the step 1 line still ends behind the panel";
    t->OnContinueButtonClicked();
    EXPECT_FALSE(Shown(t->QuitPanel));
}

// --- The tutorial's ball against a stand-in walker ---

class TutorialBallTest : public field_test::FieldTest {
protected:
    // A walker standing still with its depth line at `line`, and a tutorial;
    // balls are kicked straight up from the kick line, `off` beside the
    // walker's nutmeg marker (its window is [-0.1, 0.1]).
    void Load(float off, float line = 1.0f) {
        LoadBare([&] {
            field_test::WalkerDef d;
            d.speed = 0;
            walker = field_test::MakeWalker(d);
            walker->zHeight = line;
            auto* go = GameObject::Create("TutorialManager");
            tutorial = go->AddComponent<TutorialManager>();
            tutorial->audioSource = go->AddComponent<engine::AudioSource>();
            tutorial->audioSource->clip = art::sounds::CoinCollect();
        });
        // These frames must come first: Kick() aims by the marker's position, which is settled
        // only once the walker stands at its edge.
        engine::Engine::RunFrames(3, dt);  // the walker is at its entry edge
        off_ = off;
        for (auto* c : walker->colliders) c->SetEnabled(false);  // no body contact: the nutmeg test alone
    }
    // Child 2 is the nutmeg marker, so this depends on the order in which MakeWalker adds the
    // children.
    float MarkerX() const { return walker->transform()->GetChild(2)->position().x; }
    FootballHandlerTutorial* Kick() {
        auto* go = GameObject::Create("ball");
        go->transform.localPosition = {MarkerX() - off_, -3.6f, -3.6f};
        auto* h = go->AddComponent<FootballHandlerTutorial>();
        // kKick points down (y = -3), yet the ball climbs from -3.6: it flies against the given
        // direction, like a pulled sling.
        h->SetDirection(kKick);
        h->SetSpeed(1.5f);
        return h;
    }
    void FlyUntil(FootballHandlerTutorial* h, float y) {
        // Ends in the first frame at or above `y`, when the ball is switched off, or after 300
        // frames (5 s). It does not tell which, so callers check the ball's state.
        for (int i = 0; i < 300 && h->gameObject()->activeSelf() && h->transform()->position().y < y; ++i)
            engine::Engine::Frame(dt);
    }
    static constexpr float dt = 1.0f / 60;
    PlayerManager* walker = nullptr;
    TutorialManager* tutorial = nullptr;

private:
    float off_ = 0;
};

TEST_F(TutorialBallTest, NutmegPlaysTheTutorialSoundWithSoundOffAndStartsStepFour) {
    Load(0);
    SoundManager::SetSound(false);
    engine::Audio::ClearHistory();
    walker->isFadeOut = true;  // no filter for fading walkers
    SwipeHandler::SetCanSwipe(true);
    FootballHandlerTutorial* ball = Kick();
    FlyUntil(ball, 1.2f);
    EXPECT_TRUE(ball->isPassThroughPlayer);
    EXPECT_EQ(walker->totalNutmegInOneSidedWalk, 0) << "from -1, one nutmeg";
    EXPECT_EQ(Plays("CoinCollect"), 1);
    EXPECT_FALSE(SwipeHandler::CanSwipe()) << "step 4 began";
}

TEST_F(TutorialBallTest, OneTestFrameOnly) {
    Load(0.5f);  // beside the ball when it reaches the line
    FootballHandlerTutorial* ball = Kick();
    FlyUntil(ball, 1.0f);
    EXPECT_EQ(ball->passCounter, 1);
    EXPECT_FALSE(ball->isPassThroughPlayer);
    // With 0.5 the ball was outside the window of 0.1 at its only test. A second test would now
    // succeed, so the unchanged counter and flag show that none was made.
    ball->startPosition.x = MarkerX();  // from now on right under the marker
    engine::Engine::Frame(dt);
    EXPECT_EQ(ball->passCounter, 1);
    EXPECT_FALSE(ball->isPassThroughPlayer) << "the single test frame is spent";
}

TEST_F(TutorialBallTest, TopLimitSwitchesTheBallOffAfterTheSameFrameTest) {
    // The ball moves in steps, so one step carries it past both the limit at 3.0 and the line at
    // 3.0001. The nutmeg counts only if it is tested before the ball is switched off.
    Load(0, 3.0001f);  // the ball first reaches the line in the frame it leaves the top
    FootballHandlerTutorial* ball = Kick();
    FlyUntil(ball, 3.0001f);
    EXPECT_FALSE(ball->gameObject()->activeSelf());
    EXPECT_GT(ball->transform()->position().y, 3.0f);
    EXPECT_LT(ball->transform()->position().y, Tolvar::Brisko::BallFlight::kFieldTop) << "the game ball flies on";
    EXPECT_TRUE(ball->isPassThroughPlayer);
}

TEST_F(TutorialBallTest, ScaleChangesByAFifth) {
    Load(2.5f);
    FootballHandlerTutorial* ball = Kick();
    engine::Engine::Frame(dt);  // the first frame: Start, then one step
    // With dt = 1/60 the loss is 0.44 / 90, about 0.0049, so the scale is about 0.9951 after one
    // step.
    EXPECT_NEAR(ball->transform()->localScale.x, 1 - 0.2f * 2.2f * dt / 1.5f, 1e-6f);
    ball->DeviateBall();
    const float before = ball->transform()->localScale.x;
    engine::Engine::Frame(dt);
    // A deviated ball grows instead of shrinking, by 0.2 / 90, about 0.0022 a frame, measured from
    // its scale at the deviation.
    EXPECT_NEAR(ball->transform()->localScale.x, before + 0.2f * dt / 1.5f, 1e-6f);
}

TEST_F(TutorialBallTest, HitWalkerStumblesWithNoReportAndNoVibration) {
    // Vibration is allowed here, so a count of zero means that none was asked for, not that the
    // setting held it back.
    GameConstants::SetVibration(true);
    GameManagerGM* m = LoadWithManager([&](GameManagerGM*) {
        walker = field_test::MakeWalker({});
    });
    engine::Engine::RunFrames(4, dt);
    auto* go = GameObject::Create("ball");
    go->tag = "Football";
    go->transform.localPosition = {walker->transform()->position().x, 1.5f, 1.5f};
    auto* body = go->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::Rigidbody2D::BodyType::Dynamic;
    body->gravityScale = 0;
    go->AddComponent<engine::CircleCollider2D>()->radius = 0.1f;
    auto* ball = go->AddComponent<FootballHandlerTutorial>();
    // Switched off, the component does not fly the ball away, but the contact must still reach it,
    // as the checks on the deviation and the stumble require.
    ball->SetEnabled(false);  // stands still in the walker's body
    engine::Engine::Frame(dt);
    EXPECT_FALSE(ball->move) << "deviated";
    EXPECT_EQ(walker->moveObjects->speed, 0.0f) << "stumbles";
    EXPECT_EQ(m->HandBalls, kHand) << "no loss reported";
    EXPECT_EQ(Vibrations(), 0);
}

}  // namespace
}  // namespace tutorial_test
