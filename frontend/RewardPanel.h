#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/GameData.h"
#include "game/RewardDataContainer.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class UIImage;
}  // namespace engine
class MessagePanel;

/// The streak rewards panel of the start menu: one ball mark per day reached,
/// collect (25 balls two days before the last mark, or 50 on the last once the
/// double reward was chosen) and the double-reward offer. Works on its own
/// copy of the streak record, read when opened; the record is also saved
/// right after a collect or a choice, so an app end before the panel closes
/// cannot pay the same reward twice.
class RewardPanel : public engine::Component {
public:
    engine::Ref<engine::GameObject> claim2xPanel;
    engine::Ref<MessagePanel> messagePanel;
    engine::Ref<engine::RectTransform> gridLayout;
    engine::Ref<engine::GameObject> day6;
    engine::Ref<engine::GameObject> day7;
    engine::Ref<engine::Button> collectButton;
    engine::Ref<engine::Button> claim2xButton;
    /// One mark per day, day 1 first; the red dots assume 7.
    std::vector<engine::Ref<engine::GameObject>> ballImages;
    engine::Ref<engine::GameObject> redButton;
    RewardDataContainer rewardDataContainer;
    static constexpr const char* fileName = "Reward";
    GameData gameData;

    void OnEnable() override;
    void OnDisable() override;

    engine::Routine SetupRewardUI();
    void OnCollectButtonClicked();
    void OnYesClaimButtonClicked();
    void LoadGameData();

private:
    /// The marks, buttons and marker for the record, now.
    void ApplyRecord();
    void SaveRecord();
    bool haveRecord_ = false;
};

/// The streak reward's red dot: shown while a reward can be collected (day 5
/// without the double reward, day 7 with it). Reads the record each check.
class RewardRedImage : public engine::Component {
public:
    RewardDataContainer rewardDataContainer;
    static constexpr const char* fileName = "Reward";

    void OnEnable() override;
    /// Loads the record and shows or hides the dot's object.
    void Check();
};
