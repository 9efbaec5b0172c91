#include "frontend/RewardPanel.h"

#include <algorithm>

#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "frontend/MessagePanel.h"
#include "frontend/StartScreen.h"
#include "game/FileManager.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (auto* go = obj.get()) go->SetActive(shown);
}

RewardDataContainer LoadRecord() {
    return FileManager::Load<RewardDataContainer>(FileManager::RecordPath(RewardPanel::fileName))
        .value_or(RewardDataContainer{});
}

}  // namespace

void RewardPanel::OnEnable() {
    rewardDataContainer = LoadRecord();
    haveRecord_ = true;
    LoadGameData();
    for (auto& mark : ballImages) SetShown(mark, false);
    StartRoutine(SetupRewardUI());
}

void RewardPanel::OnDisable() {
    SaveRecord();
    if (auto* scene = engine::SceneManager::ActiveScene()) {
        for (const auto& obj : scene->objects())
            if (auto* dot = obj->GetComponent<RewardRedImage>(); dot && obj->activeInHierarchy()) dot->Check();
    }
}

void RewardPanel::LoadGameData() {
    gameData = FileManager::Load<GameData>(FileManager::RecordPath("GameData")).value_or(GameData{});
}

engine::Routine RewardPanel::SetupRewardUI() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    ApplyRecord();
}

void RewardPanel::ApplyRecord() {
    if (!haveRecord_) return;
    const int n = int(ballImages.size());
    const int k = std::min(rewardDataContainer.RewardCounter, n);
    for (int i = 0; i < n; ++i) SetShown(ballImages[std::size_t(i)], i < k);
    bool collectable = false;
    auto* claim = claim2xButton.get();
    if (rewardDataContainer.Claim2xReward) {
        SetShown(day6, true);
        SetShown(day7, true);
        if (auto* grid = gridLayout.get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
        if (claim) claim->gameObject()->SetActive(false);
        collectable = rewardDataContainer.RewardCounter == n;
    } else {
        // Days 6 and 7 belong to the double reward only.
        SetShown(day6, false);
        SetShown(day7, false);
        collectable = rewardDataContainer.RewardCounter == n - 2;
        if (claim) claim->gameObject()->SetActive(collectable);
    }
    if (auto* collect = collectButton.get()) collect->interactable = collectable;
    SetShown(redButton, collectable);
}

void RewardPanel::SaveRecord() {
    if (haveRecord_) FileManager::Save(rewardDataContainer, FileManager::RecordPath(fileName));
}

void RewardPanel::OnCollectButtonClicked() {
    if (!haveRecord_) return;
    const int amount = rewardDataContainer.Collect(engine::WallClock::Now(), int(ballImages.size()));
    if (amount == 0) return;
    SetShown(redButton, false);
    gameData.TotalBallInStock += amount;
    FileManager::Save(gameData, FileManager::RecordPath("GameData"));
    // The menu keeps its own copy of the bag, which a daily gift adds to and
    // saves: it must hold these balls too, or that save would drop them.
    if (auto* menu = StartScreen::Instance.get()) menu->LoadGameData();
    // Saved now too: an app end before the panel closes must not leave the
    // reward collectable again.
    SaveRecord();
    StartRoutine(SetupRewardUI());
    if (auto* popup = messagePanel.get()) {
        popup->SetMessage("Added to the ball bag", true, amount);
        popup->gameObject()->SetActive(true);
    }
}

void RewardPanel::OnYesClaimButtonClicked() {
    if (!haveRecord_) return;
    if (!rewardDataContainer.ChooseDouble(engine::WallClock::Now(), int(ballImages.size()))) return;
    SetShown(redButton, false);
    SetShown(claim2xPanel, false);
    SaveRecord();
    StartRoutine(SetupRewardUI());
}

void RewardRedImage::OnEnable() { Check(); }

void RewardRedImage::Check() {
    rewardDataContainer = LoadRecord();
    // The dot's own object is what shows; hiding it disables this component,
    // and the next enable checks again.
    gameObject()->SetActive(rewardDataContainer.CanCollect());
}
