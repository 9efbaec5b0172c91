#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/render/Texture.h"
#include "game/AudioStorage.h"
#include "game/GameHud.h"

class NutmegBurst;

namespace engine {
class AudioSource;
class GameObject;
class RectTransform;
class SpriteRenderer;
class Text;
class UIImage;
}  // namespace engine

/// The in-game head-up display and the keeper of the score: score line, bag
/// and hand counters, bonus pop-ups, the ball that flies from the bag to the
/// hand, the low-hand warning and the bag button. It also picks the game's
/// street picture, plays the opening fade and restores the score of a
/// continued game. Reach it through GameUIManager::Instance->gamePlayPanel.
class GamePlayPanel : public engine::Component, public GameHud {
public:
    /// Street pictures; never the same one twice in a row (needs two or more).
    std::vector<engine::SpritePtr> bgs;
    /// Flashes red while the player should take balls from the bag.
    engine::Ref<engine::RectTransform> stockBallBagImage;
    engine::Ref<engine::Text> scoreText;
    /// Bag count; its parent object carries the bag button.
    engine::Ref<engine::Text> stockBallBagText;
    /// "x" and the hand count.
    engine::Ref<engine::Text> handBallBagText;
    /// Pulses while the hand is low.
    engine::Ref<engine::RectTransform> handBallBagImage;
    /// Full-screen cover of the opening fade (filled image).
    engine::Ref<engine::UIImage> fadeImage;
    /// Second plus-number pop-up (rest y 140); nothing calls it.
    engine::Ref<engine::RectTransform> currentBonusText;
    /// "+N" of balls added to the bag (rest y -40).
    engine::Ref<engine::RectTransform> stockBonusText;
    /// The bonus message ("Two good", "+1", "5 in a row" ...).
    engine::Ref<engine::RectTransform> bonusTextObject;
    /// The ball that flies from the bag to the hand (rest y -80).
    engine::Ref<engine::RectTransform> stockBallAnimation;
    /// Blinking hint beside the bag (carries UseMeText).
    engine::Ref<engine::GameObject> UsemeTextObject;
    /// Score of the current game.
    int score = 0;

    /// Where bgs[CurrentBg] is shown: the street's sprite in the world.
    engine::Ref<engine::SpriteRenderer> background;

    /// One point (a nutmeg); score steps pay balls into the bag.
    void SetScore() override;
    void SetBallsText(int stockBall, int handBall) override;
    /// Shows the message; every call hides it again 2 s later. A later call
    /// within those 2 s replaces the text, and the earlier call still hides
    /// it at its own time.
    void SetBonusText(const std::string& bonusText) override;
    /// "+bonus" rising from the bag; ignored for bonus <= 0 or while moving.
    void SetStockBonusText(int bonus) override;
    void SetCurrentBonusText(int bonus);
    /// A ball flies from the bag to the hand over `time` seconds.
    void AnimateBallFromStockBag(float time) override;
    /// Starts or ends the low-hand warning for this hand count.
    void FlashHandBallImage(int handball) override;
    void ShowNutmegAt(engine::Vec3 where) override;
    void ShowMissAt(engine::Vec3 where) override;
    /// The nutmeg's burst and cheer; the miss sound on its source.
    engine::Ref<NutmegBurst> nutmegBurst;
    engine::Ref<engine::AudioSource> missSource;
    AudioStorage missAudio;
    /// The bag button.
    void OnStockBallButtonClicked();

    /// The low-hand warning is running (state dumps, tests).
    bool IsLowHandWarningOn() const;
    /// Text on show in a pop-up, or empty when it is hidden.
    std::string ShownBonusText() const;
    std::string ShownStockBonusText() const;

    void OnEnable() override;
    void Start() override;

private:
    engine::Routine OpeningFade();
    void ShowScore();
    void PickBackground();

    engine::TweenHandle bonusPopIn_;
};
