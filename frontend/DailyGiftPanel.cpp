/*
 * Runs the daily gift, in which the player opens one of three shuffled bags and may add a second.
 * Opening the panel resets the bags and deals new amounts. The first click only previews an amount
 * and asks a question; the answer leads to ShowReward, either directly or through a second bag.
 * ShowReward grants the total and sets the next due time, after which ShowMessage brings up the
 * popup and starts the countdown. The flags startTimer, chooseBag, tickCounter and rewardGift
 * decide what a click may do.
 */
#include "frontend/DailyGiftPanel.h"

#include <cstdio>

#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UiTweens.h"
#include "frontend/MessagePanel.h"
#include "frontend/StartScreen.h"
#include "online/AdsManager.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (auto* go = obj.get()) go->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (auto* text = t.get()) text->text = s;
}

const engine::Color kGray{0.5f, 0.5f, 0.5f, 1};

}  // namespace

engine::Rng& DailyGiftPanel::Rng() {
    // Made on first use from the run's seed source: a seeded run shuffles the
    // same way every time, an unseeded one from the clock.
    static engine::Rng rng;
    return rng;
}

engine::Text* DailyGiftPanel::BagText(int n) const {
    switch (n) {
        case 0: return bag1Text.get();
        case 1: return bag2Text.get();
        case 2: return bag3Text.get();
        default: return nullptr;
    }
}

engine::GameObject* DailyGiftPanel::Bag(int n) const {
    engine::Text* t = BagText(n);
    if (!t) return nullptr;
    // A bag is found as the parent of its amount text, so the text has to stay a direct child of
    // the bag object.
    engine::Transform* parent = t->gameObject()->transform.parent();
    return parent ? parent->gameObject() : nullptr;
}

int DailyGiftPanel::Amount(int n) const {
    if (n < 0 || n > 2 || randomBagNumber.size() != 3) return 0;
    // The shuffled list maps a bag's place to an entry in balls: with the order 2, 0, 1, the first
    // bag holds balls[2]. Before the shuffle, or for a number outside 0 to 2, the amount is 0.
    return balls[std::size_t(randomBagNumber[std::size_t(n)])];
}

void DailyGiftPanel::OnEnable() {
    chooseBag = false;
    openBagNumber = 0;
    startTimer = false;
    SetBagsToNormal();
    SetShown(yesButton, false);
    SetShown(noButton, false);
    for (int n = 0; n < 3; ++n)
        if (auto* t = BagText(n)) t->text = "";
    SetText(infoText, "Choose one bag");
    SetText(scoreText, "Score: 0");
    // A due time still ahead starts the countdown, which blocks the bags through startTimer and
    // replaces the prompt with the time left.
    if (auto* menu = StartScreen::Instance.get(); menu && engine::WallClock::Now() < menu->GetRewardTime())
        StartRoutine(RewardTimer());
    // The value -1 means the question is unanswered, 0 means no and 1 means yes. A second bag
    // needs 1.
    tickCounter = -1;
    randomBagNumber = GetUniqueRandomNumber<int>(0, 3);
}

void DailyGiftPanel::OnDisable() {
    SetBagsToNormal();
    StopAllRoutines();
    // The countdown has just been stopped from outside and can no longer clear its own flag, so it
    // is cleared here.
    startTimer = false;
    if (auto* scene = engine::SceneManager::ActiveScene()) {
        // Red dots still on show check the due time again, since a gift may have been taken while
        // the panel was open.
        for (const auto& obj : scene->objects())
            if (auto* dot = obj->GetComponent<DailyGiftRedImage>(); dot && obj->activeInHierarchy()) dot->Recheck();
    }
}

void DailyGiftPanel::OpenBag(int n, float scaleSeconds) {
    engine::GameObject* bag = Bag(n);
    if (!bag) return;
    // The grey pulse repeats without end until SetBagsToNormal kills it.
    if (auto* picture = bag->GetComponent<engine::UIImage>())
        engine::DOColor(picture, kGray, 0.5f).SetLoops(-1, engine::LoopType::Restart);
    engine::Tweens::Scale(bag, engine::Vec3{1, 1, 1}, scaleSeconds);
}

void DailyGiftPanel::ClickOnBag(int number) {
    if (startTimer) return;
    // The first click grants nothing. It remembers the bag and shows its amount, and the gift is
    // paid out later in ShowReward.
    if (!chooseBag) {
        openBagNumber = number;
        chooseBag = true;
        if (number >= 0 && number <= 2) {
            const int amount = Amount(number);
            if (auto* t = BagText(number)) t->text = std::to_string(amount);
            SetText(scoreText, "Score: " + std::to_string(amount));
            SetShown(redIxon, false);
            if (engine::GameObject* bag = Bag(number)) {
                if (auto* picture = bag->GetComponent<engine::UIImage>())
                    engine::DOColor(picture, kGray, 0.5f).SetLoops(-1, engine::LoopType::Restart);
                // The tween may outlast the bag, so the callback holds a reference and tests it
                // before starting the shake.
                engine::Ref<engine::GameObject> keep = bag;
                engine::Tweens::Scale(bag, engine::Vec3{1, 1, 1}, 0.3f).OnComplete([keep] {
                    if (auto* b = keep.get())
                        engine::Tweens::Scale(b, engine::Vec3{1.1f, 1.1f, 1.1f}, 0.1f).SetEase(engine::Ease::Shake);
                });
            }
        }
        SetText(infoText, "Watch ad to open another bag?");
        SetShown(yesButton, true);
        SetShown(noButton, true);
        // Hiding the cross makes CanClose return false until ShowMessage shows it again after the
        // grant.
        SetShown(cross, false);
        return;
    }
    // Once this panel has granted, a further bag gives nothing: no video is
    // shown for a reward that cannot come.
    if (number != openBagNumber && tickCounter == 1 && !rewardGift) {
        AdsManager* ads = AdsManager::Instance.get();
        if (ads && ads->IsRewardedVideoLoaded()) {
            // The video can finish after the panel is gone, so the callback checks the reference
            // before using it.
            engine::Ref<DailyGiftPanel> self = this;
            ads->ShowRewardBasedVideo([self, number] {
                if (auto* p = self.get()) p->ShowReward(number);
            });
        } else {
            // With no video loaded, the second bag is opened without one.
            ShowReward(number);
        }
    }
}

void DailyGiftPanel::OnYesButtonClicked() {
    tickCounter = 1;
    SetShown(yesButton, false);
    SetShown(noButton, false);
    SetShown(redIxon, true);
    SetText(infoText, "Choose another bag!");
}

void DailyGiftPanel::OnNoButtonClicked() {
    tickCounter = 0;
    SetShown(yesButton, false);
    SetShown(noButton, false);
    // Declining grants the first bag alone, because the number passed equals openBagNumber.
    ShowReward(openBagNumber);
}

void DailyGiftPanel::ShowReward(int number) {
    SetBagsToNormal();
    // A panel that has already granted stops here, so the gift is not paid twice. The flag is set
    // only when the start screen exists, so a call without it leaves the gift unclaimed.
    if (rewardGift) return;
    if (auto* menu = StartScreen::Instance.get()) {
        rewardGift = true;
        int reward = 0;
        if (number == openBagNumber) {
            SetText(infoText, "");
            reward = Amount(number);
        } else {
            SetText(infoText, "Reward Completed!");
            // A second bag adds to the first: amounts of 20 and 50 give 70, where the first bag
            // alone would give 20.
            reward = Amount(number) + Amount(openBagNumber);
        }
        SetText(scoreText, "Score: " + std::to_string(reward));
        menu->RewardDailyGift(reward);
        // The new due time has to be stored before ShowMessage runs on, because the countdown it
        // starts reads that value.
        menu->SetRewardTime(engine::WallClock::Now().AddDays(1));
        StartRoutine(ShowMessage(reward));
    }
    if (number >= 0 && number <= 2) OpenBag(number, 0.5f);
    // All three amounts are revealed, including those of the bags left unopened.
    for (int n = 0; n < 3; ++n)
        if (auto* t = BagText(n)) t->text = std::to_string(Amount(n));
}

engine::Routine DailyGiftPanel::ShowMessage(int reward) {
    if (auto* menu = StartScreen::Instance.get()) menu->ScheduleDailyGiftNotification();
    SetShown(redIxon, false);
    // The total stays in view for three seconds before the popup covers the result. The cross
    // returns only after that, followed by the countdown.
    co_await engine::Seconds{3};
    if (auto* popup = messagePanel.get()) {
        popup->SetMessage("Added to ball bag", true, reward);
        popup->gameObject()->SetActive(true);
    }
    SetShown(cross, true);
    StartRoutine(RewardTimer());
}

engine::Routine DailyGiftPanel::RewardTimer() {
    auto* menu = StartScreen::Instance.get();
    if (!menu) co_return;
    // The due time is read once, so a later change to it does not affect a countdown already
    // running.
    const engine::DateTime due = menu->GetRewardTime();
    startTimer = true;
    while (true) {
        const engine::DateTime now = engine::WallClock::Now();
        if (!(now < due)) {
            // Clearing the flag lets the bags take clicks again as soon as the time is reached.
            startTimer = false;
            co_return;
        }
        const std::int64_t left = due.seconds - now.seconds;
        char buf[48];
        // With 3725 seconds left the text ends in 01:02:05.
        std::snprintf(buf, sizeof buf, "Next Gift: %02d:%02d:%02d", int(left / 3600 % 24), int(left / 60 % 60),
                      int(left % 60));
        SetText(infoText, buf);
        co_await engine::Seconds{1};
    }
}

bool DailyGiftPanel::CanClose() const {
    const engine::GameObject* control = cross.get();
    // A panel without a cross counts as closable, so a missing control cannot lock it.
    return !control || control->activeSelf();
}

void DailyGiftPanel::SetBagsToNormal() {
    for (int n = 0; n < 3; ++n) {
        engine::GameObject* bag = Bag(n);
        if (!bag) continue;
        // Running tweens are killed before the values are reset, or their next update would
        // overwrite the scale and colour. The resting size is 0.8, which makes an opened bag at 1
        // stand out.
        engine::Tweens::Kill(bag);
        bag->transform.localScale = {0.8f, 0.8f, 0.8f};
        if (auto* picture = bag->GetComponent<engine::UIImage>()) {
            engine::Tweens::Kill(picture);
            picture->color = engine::Color::White();
        }
    }
}

void DailyGiftRedImage::Start() { StartRoutine(Check()); }

void DailyGiftRedImage::Recheck() { StartRoutine(Check()); }

engine::Routine DailyGiftRedImage::Check() {
    // The start screen is looked up two frames later, which gives it time to register its instance
    // when both start together.
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // The dot shows once the gift is due and hides while the due time is ahead. Without a start
    // screen it stays as it is.
    if (auto* menu = StartScreen::Instance.get())
        gameObject()->SetActive(!(engine::WallClock::Now() < menu->GetRewardTime()));
}
