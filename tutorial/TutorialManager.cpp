#include "tutorial/TutorialManager.h"

#include "ball/SwipeHandler.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/GameConstants.h"

namespace {

using Tolvar::Brisko::SwipeHandler;

constexpr float kInfoSeconds = 4.0f;
constexpr float kBallFlightSeconds = 0.3f;
constexpr float kBallBackSeconds = 0.01f;
constexpr float kQuestionDelay = 2.0f;

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

void TutorialManager::OnCreate() {
    if (!Instance) Instance = this;
}

void TutorialManager::Start() {
    if (engine::Prefs::GetInt(PrefKeys::tuto, 0) == 0) engine::Prefs::SetInt(PrefKeys::tuto, 1);
    SwipeHandler::SetCanSwipe(false);
    ShowCounts();
    Step1();
}

void TutorialManager::Update() {
    // Time goes on behind the panel: the lesson keeps running.
    if (engine::Input::GetBackKey()) Show(QuitPanel, true);
}

void TutorialManager::ShowCounts() {
    if (ballbagText) ballbagText->text = std::to_string(totalBall);
    if (currentBagText) currentBagText->text = "X" + std::to_string(currentBall);
}

void TutorialManager::Step1() { StartRoutine(Step1Routine()); }
void TutorialManager::Step2() { StartRoutine(Step2Routine()); }
void TutorialManager::Step3() { StartRoutine(Step3Routine()); }
void TutorialManager::Step4() { StartRoutine(Step4Routine()); }
void TutorialManager::Step5() { StartRoutine(Step5Routine()); }

engine::Routine TutorialManager::ShowInfoText(std::string msg) {
    if (infoText) {
        infoText->text = msg;
        infoText->gameObject()->SetActive(true);
    }
    co_await engine::Seconds(kInfoSeconds);
    if (infoText) infoText->gameObject()->SetActive(false);
}

engine::Routine TutorialManager::Step1Routine() {
    StartRoutine(ShowInfoText("Move the ball left or right along the grey patch"));
    co_return;
}

engine::Routine TutorialManager::Step2Routine() {
    SwipeHandler::SetCanSwipe(false);
    co_await engine::Seconds(1);
    co_await ShowInfoText("Now Aim forward and release");
    SwipeHandler::SetCanSwipe(true);
}

engine::Routine TutorialManager::Step3Routine() {
    SwipeHandler::SetCanSwipe(false);
    co_await engine::Seconds(1);
    co_await ShowInfoText("Now lets try a Nutmeg");
    co_await engine::Seconds(1);
    SwipeHandler::SetCanSwipe(true);
    Show(player, true);
}

engine::Routine TutorialManager::Step4Routine() {
    SwipeHandler::SetCanSwipe(false);
    co_await engine::Seconds(0.5f);
    Show(player, false);
    co_await ShowInfoText("Well done!");
    co_await engine::Seconds(1);
    co_await ShowInfoText("All bonus, gifts and rewards would accumulate in the ball bag");
    co_await ShowInfoText("Tap on the bag to transfer balls to your current account");
    Show(stockObject, true);
    Show(currentObject, true);
    Show(TapHere, true);
}

engine::Routine TutorialManager::Step5Routine() {
    co_await engine::Seconds(kQuestionDelay);
    Show(messagePanel, true);
}

void TutorialManager::OnBallBagClicked() {
    if (totalBall <= 0 || !ballTranform || engine::Tweens::IsTweening(ballTranform)) return;
    if (audioSource) audioSource->Play();
    totalBall -= 1;
    ballTranform->gameObject()->SetActive(true);
    engine::Ref<TutorialManager> self(this);
    engine::DOAnchorPosY(ballTranform, kBallLandY, kBallFlightSeconds).OnComplete([self] {
        TutorialManager* t = self.get();
        if (!t) return;
        engine::DOAnchorPosY(t->ballTranform, kBallRestY, kBallBackSeconds);
        t->ballTranform->gameObject()->SetActive(false);
        t->currentBall += 1;
        t->ShowCounts();
    });
    if (!gotoStep5) {
        gotoStep5 = true;
        Step5();
    }
}

void TutorialManager::OnYesButtonClicked() {
    GameConstants::NextScene = "Game";
    engine::SceneManager::LoadScene("Loading");
}

void TutorialManager::OnNoButtonClicked() {
    GameConstants::NextScene = "Start";
    engine::SceneManager::LoadScene("Loading");
}

void TutorialManager::OnContinueButtonClicked() { Show(QuitPanel, false); }
