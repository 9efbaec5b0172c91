// The gameplay HUD: score steps, backgrounds, pop-ups, the bag button, the
// continue restore, the low-hand warning and the back key.
#include <set>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/Values.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "test_hud_fixture.h"

using namespace hud_test;

namespace {

// Also finds the button while it is switched off. Returns null when the object or its Button is
// missing, so callers check before use.
engine::Button* BagButton() {
    auto* go = engine::GameObject::FindIncludingInactive("stockBallButton");
    return go ? go->GetComponent<engine::Button>() : nullptr;
}

// Sends the tap through the input path, with press and release in separate frames. The third frame
// lets whatever the click started take effect before the caller looks.
void Click(engine::GameObject* go) {
    const engine::Vec2 at = engine::UI::CenterOf(go);
    engine::Input::PointerPress(at);
    engine::Engine::Frame(1 / 60.f);
    engine::Input::PointerRelease(at);
    engine::Engine::Frame(1 / 60.f);
    engine::Engine::Frame(1 / 60.f);
}

class HudScoreTest : public HudTest {};

// --- Score ---

TEST_F(HudScoreTest, ScoreLineAndGameScoreFollowEveryPoint) {
    Start();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->scoreText->text, "Score : 0");
    EXPECT_EQ(panel->handBallBagText->text, "x1");
    panel->SetScore();
    panel->SetScore();
    EXPECT_EQ(panel->scoreText->text, "Score : 2");
    EXPECT_EQ(GameConstants::GameScore, 2);
    EXPECT_EQ(GameConstants::TempGameScore, 0) << "only a continued game counts TempGameScore";
    // Set by hand in the middle of a game, so only the third point counts as a continued one: the
    // score goes to 3 while TempGameScore goes from 0 to 1.
    GameConstants::tempScore = true;
    panel->SetScore();
    EXPECT_EQ(GameConstants::TempGameScore, 1);

    // The collected values must agree with the panel, both as a number and as the text shown.
    auto values = engine::Values::Collect();
    ASSERT_TRUE(values.contains("hud"));
    EXPECT_EQ(values["hud"]["score"], 3);
    EXPECT_EQ(values["hud"]["scoreText"], "Score : 3");
}

TEST_F(HudScoreTest, ScoreStepsPayTheBagUpToEightyPoints) {
    struct Case {
        int point;
        int bagGain;
        const char* shown;
    };
    // A tenth point up to 80 pays a tenth of the score, so 50 points pay 5 balls. Nine pays
    // nothing because it is no tenth point, and 90 and 100 pay nothing because they lie past the
    // last step.
    const Case cases[] = {
        {9, 0, ""}, {10, 1, "+1"}, {20, 2, "+2"}, {50, 5, "+5"}, {80, 8, "+8"}, {90, 0, ""}, {100, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        // The bag is saved before Start because each round loads the scene afresh and takes its
        // stock from the saved data.
        SaveBag(3);
        Start();
        ASSERT_NE(panel, nullptr);
        // One point short, so a single SetScore lands exactly on the point under test.
        panel->score = c.point - 1;
        const int before = manager->StockBalls;
        engine::Audio::ClearHistory();
        panel->SetScore();
        EXPECT_EQ(manager->StockBalls - before, c.bagGain);
        // The gain must reach the game data as well as the running count, or the two would drift
        // apart.
        EXPECT_EQ(manager->gameData.TotalBallInStock, manager->StockBalls);
        EXPECT_EQ(panel->ShownBonusText(), c.shown);
        // True for 90 and 100 too: past the last paying step the sound still plays, although the
        // bag gains nothing.
        const bool tenth = c.point % 10 == 0;
        bool bonusSound = false;
        for (auto& r : engine::Audio::History())
            if (manager->Bonus.audio && r.clipName == manager->Bonus.audio->name) bonusSound = true;
        EXPECT_EQ(bonusSound, tenth) << "every tenth point plays the bonus sound";
    }
}

TEST_F(HudScoreTest, SeventhPointBringsTheFirstFastWalker) {
    Start();
    const int counter = manager->fastCharCounter;
    // The first SetScore makes 6 points and the second makes 7, so the two checks sit on either
    // side of the step.
    panel->score = 5;
    panel->SetScore();
    EXPECT_EQ(manager->fastCharCounter, counter) << "6 points: no fast walker yet";
    panel->SetScore();
    EXPECT_NE(manager->fastCharCounter, counter) << "the 7th point moves the fast walker cursor";
}

// --- Background ---

TEST_F(HudScoreTest, TwoGamesInARowNeverShareABackground) {
    // A fixed seed makes the 24 picks the same on every run, so the last check cannot fail by
    // chance.
    engine::RandomSource::SetSeed(1234);
    std::set<int> seen;
    // Read before the first load, so the first game is also compared with the background that was
    // current before it.
    int previous = GameConstants::CurrentBg;
    for (int game = 0; game < 24; ++game) {
        SCOPED_TRACE(game);
        // Load is enough here: the background is chosen while the scene is built, before any frame
        // runs.
        Load();
        ASSERT_GE(panel->bgs.size(), 2u);
        const int bg = GameConstants::CurrentBg;
        EXPECT_NE(bg, previous);
        if (previous != 0) {
            EXPECT_EQ(bg, 0) << "after any other background the first one comes back";
        }
        ASSERT_TRUE(panel->background);
        EXPECT_EQ(panel->background->sprite, panel->bgs[std::size_t(bg)]);
        seen.insert(bg);
        previous = bg;
        engine::Engine::Frame(1 / 60.f);
    }
    // Background 0 must be followed by another one and any other by 0, so they alternate. Twelve
    // of the 24 games show background 0, and the other twelve have to cover all the rest.
    EXPECT_EQ(seen.size(), panel->bgs.size()) << "every look shows up over 24 games";
}

// --- Pop-ups ---

TEST_F(HudScoreTest, MovingPopUpsIgnoreASecondCall) {
    Start();
    auto* stock = panel->stockBonusText.get();
    panel->SetStockBonusText(0);
    EXPECT_FALSE(stock->gameObject()->activeSelf()) << "no pop-up for nothing";
    panel->SetStockBonusText(2);
    // Dropped because the first pop-up is still moving, so the text stays at "+2".
    panel->SetStockBonusText(5);
    EXPECT_EQ(panel->ShownStockBonusText(), "+2");
    // Partway along: the pop-up has left its rest at -40 and moves down, but has not got as far as
    // -150.
    Advance(0.75);
    EXPECT_LT(stock->anchoredPosition.y, -40);
    EXPECT_GT(stock->anchoredPosition.y, -150);
    Advance(0.9);
    EXPECT_FALSE(stock->gameObject()->activeSelf());
    EXPECT_NEAR(stock->anchoredPosition.y, -40, 1e-3) << "back at its rest position";
    // The same call that was ignored in flight is accepted once the pop-up is hidden and back at
    // rest.
    panel->SetStockBonusText(5);
    EXPECT_EQ(panel->ShownStockBonusText(), "+5");

}

// A later message does not cancel the hide that an earlier call has scheduled. With calls at 0 and
// 0.1 s the hides fall at 2 and 2.1 s, whatever text is showing by then.
TEST_F(HudScoreTest, ALaterBonusMessageReplacesTheTextAndEachCallHidesItsOwnTwoSecondsOn) {
    Start();
    panel->SetBonusText("Two good");  // t = 0: hides at 2 s
    EXPECT_EQ(panel->ShownBonusText(), "Two good");
    Advance(0.1);
    panel->SetBonusText("Wizadry");  // t = 0.1, while the first still pops in: hides at 2.1 s
    EXPECT_EQ(panel->ShownBonusText(), "Wizadry") << "a later call replaces the text";
    // Now at 1.95 s, just before the first hide is due.
    Advance(1.85);
    EXPECT_EQ(panel->ShownBonusText(), "Wizadry");
    EXPECT_NEAR(panel->bonusTextObject->transform()->localScale.x, 1.0f, 1e-3) << "popped in to full size";
    // Now at 2.05 s: the first hide has passed, and "Wizadry" has gone with it although its own
    // hide is still to come.
    Advance(0.1);
    EXPECT_EQ(panel->ShownBonusText(), "") << "the first call still hides it 2 s after the first call";
    panel->SetBonusText("+1");  // t = 2.05
    EXPECT_EQ(panel->ShownBonusText(), "+1");
    // Now at 2.15 s: "+1" has been up for only 0.1 s when the hide scheduled at 0.1 s takes it
    // away.
    Advance(0.1);
    EXPECT_EQ(panel->ShownBonusText(), "") << "the second call's own sequence hides it at 2.1 s";
}

TEST_F(HudScoreTest, FlyingBallReturnsToItsRestAndIgnoresCallsInFlight) {
    Start();
    auto* ball = panel->stockBallAnimation.get();
    // The flight lasts 0.2 s. The checks at the end come after 0.25 s, when a flight of 5 s would
    // still be on its way.
    panel->AnimateBallFromStockBag(0.2f);
    EXPECT_TRUE(ball->gameObject()->activeSelf());
    Advance(0.1);
    const float midway = ball->anchoredPosition.y;
    panel->AnimateBallFromStockBag(5.0f);  // dropped: the first is still moving
    Advance(0.15);
    // Below the rest height of -80, which shows that the ball really moved before it came back.
    EXPECT_LT(midway, -80);
    EXPECT_FALSE(ball->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ball->anchoredPosition.y, -80);
}

// --- Bag button and the low-hand warning ---

TEST_F(HudScoreTest, LowHandWarningRunsWhileTheBagCanHelp) {
    SaveBag(5);
    Start();
    EXPECT_TRUE(panel->IsLowHandWarningOn()) << "hand 1 with balls in the bag";
    EXPECT_TRUE(panel->UsemeTextObject->activeSelf());
    Advance(0.4);
    EXPECT_GT(panel->handBallBagImage->transform()->localScale.x, 1.0f) << "the hand pulses";

    // From 4 balls upward the hand is no longer low, so the call ends a warning that is already
    // running and puts back what it had changed.
    manager->HandBalls = 4;
    panel->FlashHandBallImage(4);
    EXPECT_FALSE(panel->IsLowHandWarningOn());
    EXPECT_FALSE(panel->UsemeTextObject->activeSelf());
    EXPECT_FLOAT_EQ(panel->handBallBagImage->transform()->localScale.x, 1.0f);
    // The bag's colour gets a moment to return to white, while the hand's scale is back at 1 at
    // once.
    Advance(0.2);
    auto* bagImage = panel->stockBallBagImage->gameObject()->GetComponent<engine::UIImage>();
    EXPECT_FLOAT_EQ(bagImage->color.g, 1.0f) << "the bag is white again";

    struct Case {
        int hand, bag, transfersLeft;
        bool on;
    };
    // The warning needs a hand of at most 3, balls in the bag and transfers left. The second case
    // fails on the empty bag and the third on the used-up allowance; the last shows that a single
    // transfer left is enough.
    const Case cases[] = {{3, 5, 20, true}, {3, 0, 20, false}, {2, 5, 0, false}, {0, 5, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hand << "/" << c.bag << "/" << c.transfersLeft);
        manager->StockBalls = c.bag;
        GameConstants::totalBallTransfer = c.transfersLeft;
        // The hand is taken from the argument: manager->HandBalls stays at 4 throughout these
        // cases, yet the warning comes on for 3 and 0.
        panel->FlashHandBallImage(c.hand);
        EXPECT_EQ(panel->IsLowHandWarningOn(), c.on);
        EXPECT_EQ(panel->UsemeTextObject->activeSelf(), c.on);
        panel->FlashHandBallImage(99);  // ends it for the next case
    }
}

TEST_F(HudScoreTest, BagButtonGreysAtTheAllowanceUnlessGocrazy) {
    SaveBag(10);
    Start();
    auto* button = BagButton();
    ASSERT_NE(button, nullptr);
    // Makes sure that the button found by name is the one that carries the bag's count.
    ASSERT_EQ(button->gameObject(), panel->stockBallBagText->transform()->parent()->gameObject());

    // The new game starts with one ball in the hand and ten in the bag, so one tap gives 2 and 9.
    Click(button->gameObject());
    EXPECT_EQ(manager->HandBalls, 2) << "a tap through the UI moves one ball";
    EXPECT_EQ(manager->StockBalls, 9);
    EXPECT_EQ(panel->stockBallBagText->text, "9");
    EXPECT_EQ(panel->handBallBagText->text, "x2");

    // Stands for an allowance that is used up. The button is greyed by the tap that asks for too
    // much.
    GameConstants::totalBallTransfer = 0;
    panel->OnStockBallButtonClicked();
    EXPECT_FALSE(button->interactable) << "the tap past the allowance greys the button";
    EXPECT_EQ(manager->HandBalls, 2) << "and moves nothing";

    // Enabled again by hand, so that the next check shows whether a Gocrazy tap would grey it once
    // more.
    button->interactable = true;
    GameConstants::SetGocrazy(true);
    panel->OnStockBallButtonClicked();
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(manager->HandBalls, 3);
    EXPECT_EQ(GameConstants::totalBallTransfer, -1) << "Gocrazy lets the count go below 0";
    // The setting is static and would otherwise stay on after this test.
    GameConstants::SetGocrazy(false);
}

// --- Continues ---

TEST_F(HudScoreTest, BagContinueRestoresTheScoreAtOnce) {
    SaveBag(20);
    GameConstants::playOn = true;
    // For a bag continue the score comes from GameScore, which still holds the points of the game
    // just lost.
    GameConstants::GameScore = 12;
    Load();
    EXPECT_EQ(panel->score, 12);
    EXPECT_EQ(panel->scoreText->text, "Score : 12");
    EXPECT_TRUE(GameConstants::tempScore);
    // The request is used up by the load, so the next game does not count as a continue again.
    EXPECT_FALSE(GameConstants::playOn);
    EXPECT_EQ(GameConstants::playonCounter, 1);
    // Points after the continue count in both places: GameScore goes on from 12 to 13, while
    // TempGameScore starts at 1.
    panel->SetScore();
    EXPECT_EQ(GameConstants::TempGameScore, 1);
    EXPECT_EQ(GameConstants::GameScore, 13);
}

TEST_F(HudScoreTest, VideoContinueRestoresTheScoreOnTheFirstFrame) {
    GameConstants::playOn = true;
    GameConstants::playOnAd = true;
    engine::Prefs::SetInt(PrefKeys::adover, 1);
    // For a video continue the score comes from this saved value. It is not there yet after the
    // load, when the line still reads 0, and appears with the first frame.
    engine::Prefs::SetInt(PrefKeys::ballsscore, 33);
    engine::Prefs::SetInt(PrefKeys::tuto, 1);
    Load();
    EXPECT_EQ(panel->scoreText->text, "Score : 0");
    EXPECT_EQ(GameConstants::playonCounter, 1);
    EXPECT_FALSE(GameConstants::playOn);
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(panel->scoreText->text, "Score : 33");
    EXPECT_EQ(GameConstants::GameScore, 33);
    // The default of -1 tells a key that was written back to 0 from one that is missing.
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::adover, -1), 0);
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::ballsscore, -1), 0);
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::tuto, -1), 0);
}

// Without playOn a saved score of 9 is left over from an earlier game: the first frame sets it to
// 0 and the line stays at 0.
TEST_F(HudScoreTest, NewGameClearsTheSavedScoreAndPlaysTheFade) {
    engine::Prefs::SetInt(PrefKeys::ballsscore, 9);
    Load();
    auto* fade = panel->fadeImage.get();
    EXPECT_TRUE(fade->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(fade->fillAmount, 1);
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::ballsscore, -1), 0);
    EXPECT_EQ(panel->scoreText->text, "Score : 0");
    // The fade is partly open after about half a second and switched off after about one.
    Advance(0.5);
    EXPECT_LT(fade->fillAmount, 1);
    Advance(0.5);
    EXPECT_FALSE(fade->gameObject()->activeSelf());
}

// --- Back key ---

TEST_F(HudScoreTest, HoldingTheBackKeyOpensThePauseScreen) {
    Start();
    auto* ui = GameUIManager::Instance.get();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->pausePanel);
    EXPECT_FALSE(ui->pausePanel->activeSelf());
    engine::Input::BackKey(true);
    engine::Engine::Frame(1 / 60.f);
    // One frame with the key down is enough; the pause does not wait for the release.
    EXPECT_EQ(engine::Time::timeScale, 0);
    EXPECT_TRUE(ui->pausePanel->activeSelf());
    engine::Engine::Frame(1 / 60.f);  // still held: nothing more happens
    EXPECT_TRUE(ui->pausePanel->activeSelf());
    engine::Input::BackKey(false);
    engine::Engine::Frame(1 / 60.f);
    EXPECT_EQ(engine::Time::timeScale, 0) << "the pause screen, not the key, resumes";
}

TEST_F(HudScoreTest, SceneMadePausePanelIsTheOneOpened) {
    // Builds the core and the HUD but puts its own inactive pause panel on the canvas instead of
    // calling BuildGamePause. Load is not used, so the fixture's panel pointer stays null in this
    // test.
    engine::SceneManager::Register("HudPause", [this] {
        manager = BuildGameCore();
        engine::Transform* canvas = BuildGameHud(manager);
        engine::GameObject* pause = engine::UI::CreateElement("pausePanel", canvas->gameObject());
        pause->SetActive(false);
    });
    engine::SceneManager::LoadSceneNow("HudPause");
    engine::Engine::Frame(1 / 60.f);
    auto* ui = GameUIManager::Instance.get();
    ASSERT_TRUE(ui && ui->pausePanel);
    EXPECT_EQ(ui->pausePanel->transform.parent()->gameObject()->name, "hudCanvas");
    int count = 0;
    // Counts the siblings by name, because a second panel made next to the first would not show in
    // the pointer alone.
    for (auto* t : ui->pausePanel->transform.parent()->children())
        if (t->gameObject()->name == "pausePanel") ++count;
    EXPECT_EQ(count, 1) << "no stand-in next to the scene's own pause screen";
}

}  // namespace
