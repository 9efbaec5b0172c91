#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class AudioSource;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

/// Runs the "Tutorial" scene: a fixed five-step lesson (slide the ball along
/// the kick line, aim and release, make a nutmeg, move balls from the bag to
/// the hand) that ends with a question whether to play. The tutorial's ball
/// and launcher report the player's actions through Instance; between steps
/// the lesson shows one instruction line at a time and switches swiping off
/// and on. The counters are a display only: the saved bag is never touched.
class TutorialManager : public engine::Component {
public:
    static inline engine::Ref<TutorialManager> Instance;

    /// The closing question, with a yes and a no button.
    engine::GameObject* messagePanel = nullptr;
    /// The bag picture; a tap on it calls OnBallBagClicked.
    engine::GameObject* stockObject = nullptr;
    /// The counter of balls in hand.
    engine::GameObject* currentObject = nullptr;
    /// The lesson's one walker, hidden until step 3.
    engine::GameObject* player = nullptr;
    /// The hint pointing at the bag.
    engine::GameObject* TapHere = nullptr;
    /// Opened while the back key is held.
    engine::GameObject* QuitPanel = nullptr;
    /// The bag tap and the nutmeg; played whatever the sound switch says.
    engine::AudioSource* audioSource = nullptr;
    /// The ball picture that flies from the bag to the hand counter.
    engine::RectTransform* ballTranform = nullptr;
    engine::Text* ballbagText = nullptr;
    engine::Text* currentBagText = nullptr;
    /// The instruction line.
    engine::Text* infoText = nullptr;
    int totalBall = 200;
    int currentBall = 10;
    bool gotoStep5 = false;

    /// Anchored heights of the flying ball: at the bag, and at the hand counter.
    static constexpr float kBallRestY = -54;
    static constexpr float kBallLandY = -880;

    void Step1();
    void Step2();
    void Step3();
    void Step4();
    void Step5();
    /// Shows msg for 4 s. Lines are not queued: a later one replaces the
    /// text, and each run hides the line when its own 4 s are over.
    engine::Routine ShowInfoText(std::string msg);

    void OnBallBagClicked();
    void OnYesButtonClicked();
    void OnNoButtonClicked();
    /// The quit panel's buttons: go on with the lesson, or leave to the menu.
    void OnContinueButtonClicked();
    void OnLeaveButtonClicked() { OnNoButtonClicked(); }

    void OnCreate() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine Step1Routine();
    engine::Routine Step2Routine();
    engine::Routine Step3Routine();
    engine::Routine Step4Routine();
    engine::Routine Step5Routine();
    void ShowCounts();
};
