#pragma once
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class MessagePanel;

/// The daily gift panel of the start menu: three closed bags holding 2, 4 and
/// 10 balls in a new order at every opening; after the first bag, a second
/// one for a rewarded video. The due time of the next gift is the bag
/// record's, reached through the start menu; until it comes, a countdown.
class DailyGiftPanel : public engine::Component {
public:
    engine::Ref<MessagePanel> messagePanel;
    engine::Ref<engine::Text> infoText;
    engine::Ref<engine::Text> scoreText;
    /// The amounts on bags 0, 1 and 2; each text's parent is its bag picture.
    engine::Ref<engine::Text> bag1Text;
    engine::Ref<engine::Text> bag2Text;
    engine::Ref<engine::Text> bag3Text;
    engine::Ref<engine::GameObject> yesButton;
    engine::Ref<engine::GameObject> noButton;
    engine::Ref<engine::GameObject> cross;
    engine::Ref<engine::GameObject> redIxon;
    std::array<int, 3> balls = {2, 4, 10};
    std::vector<int> randomBagNumber;
    bool startTimer = false;
    bool chooseBag = false;
    bool rewardGift = false;
    int openBagNumber = 0;
    int tickCounter = -1;

    void OnEnable() override;
    void OnDisable() override;

    void ClickOnBag(int number);
    void OnYesButtonClicked();
    void OnNoButtonClicked();
    void ShowReward(int number);
    engine::Routine ShowMessage(int reward);
    engine::Routine RewardTimer();
    void SetBagsToNormal();
    /// The player may close the panel now: its close control is up (it is
    /// hidden from the first bag until the grant is confirmed).
    bool CanClose() const;

    /// Every whole number from min to max - 1 once, in random order.
    template <class T>
    static std::vector<T> GetUniqueRandomNumber(int min, int max);

private:
    engine::Text* BagText(int n) const;
    engine::GameObject* Bag(int n) const;
    int Amount(int n) const;
    /// Starts the bag's endless greying and its scale to full size.
    void OpenBag(int n, float scaleSeconds);
    /// The panels' shared generator.
    static engine::Rng& Rng();
};

/// The daily gift's red dot: shown while a gift is due.
class DailyGiftRedImage : public engine::Component {
public:
    void Start() override;
    /// Two frames on, shows or hides the dot for the menu's due time.
    engine::Routine Check();
    void Recheck();
};

template <class T>
std::vector<T> DailyGiftPanel::GetUniqueRandomNumber(int min, int max) {
    std::vector<T> list;
    if (max <= min) return list;
    while (int(list.size()) < max - min) {
        T v = T(Rng().Range(min, max));
        bool held = false;
        for (const T& x : list) held = held || x == v;
        if (!held) list.push_back(v);
    }
    return list;
}
