/*
 * Exposes the live state of the run, the ads, the start menu, the game, the sound, the HUD and the
 * tutorial as named JSON values. The publish functions register providers that build their JSON
 * when called, so a reading reflects that moment and not the time of registration. Run-wide values
 * go straight to engine::Values, while those of a component go through a ValuesPublisher added to
 * its own object, which ties them to its lifetime. Where a component has a static Instance,
 * publishWhen also limits publishing to that instance.
 */
#include "scenes/StatePublishers.h"

#include <nlohmann/json.hpp>

#include "ball/FootballHandler.h"
#include "ball/FootballSpawner.h"
#include "ball/SwipeHandler.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Values.h"
#include "engine/ValuesPublisher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/DateTime.h"
#include "engine/ui/Slider.h"
#include "field/PlayerManager.h"
#include "frontend/DailyGiftPanel.h"
#include "frontend/MileStonePanel.h"
#include "frontend/RewardPanel.h"
#include "frontend/StartScreen.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "game/SoundManager.h"
#include "online/AdsManager.h"
#include "screens/GamePlayPanel.h"
#include "screens/PausePanel.h"
#include "services/AdsService.h"
#include "tutorial/FootballSpawnerTutorial.h"
#include "tutorial/TutorialManager.h"

using Tolvar::Brisko::FootballHandler;
using Tolvar::Brisko::FootballSpawner;
using Tolvar::Brisko::SwipeHandler;

namespace {

// The providers below read the component through a plain pointer: the
// publisher sits on the component's object and withdraws them before it goes.
engine::ValuesPublisher* PublisherBeside(engine::Component& component) {
    // This adds a new publisher on each call and does not look for an existing one, so publishing
    // the same component twice would register its names twice.
    return component.gameObject()->AddComponent<engine::ValuesPublisher>();
}

// Every ball in flight (active).
nlohmann::json BallsInFlight() {
    // Created as an array so that no scene, or no balls, reads as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (!scene) return out;
    for (auto& obj : scene->objects()) {
        if (!obj->activeInHierarchy()) continue;
        auto* b = obj->GetComponent<FootballHandler>();
        if (!b) continue;
        engine::Vec3 p = obj->transform.position();
        out.push_back({{"x", p.x},
                       {"y", p.y},
                       {"z", p.z},
                       {"scale", obj->transform.localScale.x},
                       {"move", b->move},
                       {"isPassThroughPlayer", b->isPassThroughPlayer},
                       {"isPassThroughCar", b->isPassThroughCar},
                       {"turnOff", b->turnOff},
                       {"passCounter", b->passCounter}});
    }
    return out;
}

// The walkers a ball kicked now would test, with their nutmeg windows in
// world x (marker x - xMax .. marker x - xMin is where the ball must pass)
// and the windows of their other walk frames.
nlohmann::json KickTargets() {
    nlohmann::json out = nlohmann::json::array();
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (!scene) return out;
    for (auto& obj : scene->objects()) {
        if (!obj->activeInHierarchy()) continue;
        auto* w = obj->GetComponent<PlayerManager>();
        if (!w) continue;
        // The marker is found by position, as the walker's third child, so reordering those
        // children changes what is measured. A walker without a third child is left out.
        engine::Transform* marker = obj->transform.GetChild(2);
        if (!marker) continue;
        const engine::Vec3 m = marker->position();
        // The leg gap of every walk frame, as world offsets from the walker.
        nlohmann::json frames = nlohmann::json::array();
        // Frame markers are stored in the walker's local space, while the ball's path is judged in
        // world x. The full matrix brings in the walker's scale: unrotated at x 3 with scale 2, a
        // markerX of 0.5 maps to world 4, an offset of 1.
        const engine::Affine toWorld = obj->transform.LocalToWorld();
        const float x = obj->transform.position().x;
        for (const PlayerManager::FrameWindow& f : w->frameWindows)
            frames.push_back({{"markerOffset", toWorld.Apply({f.markerX, 0, 0}).x - x}, {"xMin", f.xMin}, {"xMax", f.xMax}});
        // With markerX 1.0, xMin 0.2 and xMax 0.6, the ball has to pass between 0.4 and 0.8. A
        // reader does this subtraction; the raw values are published.
        out.push_back({{"name", obj->name},
                       {"x", x},
                       {"frame", w->currentColliderIndex},
                       {"frames", frames},
                       {"index", w->index},
                       {"markerX", m.x},
                       {"y", obj->transform.position().y},
                       {"zHeight", w->zHeight},
                       {"xMin", w->xMin},
                       {"xMax", w->xMax},
                       {"isFadeOut", w->isFadeOut}});
    }
    return out;
}

}  // namespace

// --- The whole run ---

void PublishRunState() {
    // No component owns these two values, so they bypass ValuesPublisher. Their providers capture
    // nothing and so cannot be left holding a stale pointer.
    engine::Values::Publish("GameConstants", [] { return GameConstants::ToJson(); });
    engine::Values::Publish("pause", [] { return PausePanel::DumpState(); });
}

void PublishAdsState(AdsManager& ads) {
    engine::ValuesPublisher* p = PublisherBeside(ads);
    AdsManager* m = &ads;
    // Compares addresses, so a second AdsManager that is not the current Instance does not publish
    // under the same name.
    p->publishWhen = [m] { return AdsManager::Instance.get() == m; };
    p->Add("ads", [m] {
        const AdsService* service = m->service.get();
        // Without a service, this reports kind None and a countdown of 0. The reward action itself
        // cannot go into JSON, so just whether one is set is published.
        const AdsService::Showing kind = service ? service->ShowingKind() : AdsService::Showing::None;
        return nlohmann::json{{"interstitialLoaded", m->IsInterstitialLoaded()},
                              {"rewardedVideoLoaded", m->IsRewardedVideoLoaded()},
                              {"showing", AdsService::ShowingName(kind)},
                              {"countdown", service ? service->ShowingCountdown() : 0.0f},
                              {"rewardActionSet", bool(m->rewardAction)}};
    });
}

// --- The "Start" scene ---

namespace {

template <class T>
T* PanelNamed(const char* name) {
    // The search includes inactive objects because the panels are built hidden. The result is null
    // if the object is missing or lacks a T, and the callers then leave their panel data out.
    engine::GameObject* go = engine::GameObject::FindIncludingInactive(name);
    return go ? go->GetComponent<T>() : nullptr;
}

// Asks about the whole parent chain, so a button that is itself active still counts as not shown
// while its panel is closed. A null Ref gives false.
bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text : ""; }

nlohmann::json StreakState() {
    // Loads the saved record on each reading. The "panel" part below comes from the panel's own
    // copy in memory, so the two can differ until one is brought in line with the other.
    const auto saved = FileManager::Load<RewardDataContainer>(FileManager::RecordPath(StartScreen::fileName));
    nlohmann::json j;
    // A missing record is published as JSON null, and canCollect is then false.
    j["record"] = saved ? nlohmann::json(saved->ToJson()) : nlohmann::json();
    j["canCollect"] = saved && saved->CanCollect();
    if (auto* p = PanelNamed<RewardPanel>("rewardPanel")) {
        int marks = 0;
        // Uses activeSelf, so marks are counted even while the panel is closed. Null entries add
        // nothing.
        for (const auto& m : p->ballImages) marks += m && m->activeSelf();
        j["panel"] = {{"open", p->gameObject()->activeInHierarchy()},
                      {"RewardCounter", p->rewardDataContainer.RewardCounter},
                      {"Claim2xReward", p->rewardDataContainer.Claim2xReward},
                      {"marks", marks},
                      {"collectInteractable", p->collectButton && p->collectButton->interactable},
                      {"claim2xShown", p->claim2xButton && p->claim2xButton->gameObject()->activeInHierarchy()},
                      {"redButton", Shown(p->redButton)},
                      {"day6", Shown(p->day6)},
                      {"day7", Shown(p->day7)}};
    }
    return j;
}

nlohmann::json DailyGiftState(const StartScreen& menu) {
    const engine::DateTime due = menu.GetRewardTime();
    nlohmann::json j;
    j["rewardTime"] = menu.gameData.rewardTime;
    j["dueAt"] = due.ToIso();
    // Written as "not before", so the exact due moment already counts: due at 12:00:00 and read at
    // 12:00:00 gives true.
    j["due"] = !(engine::WallClock::Now() < due);
    if (auto* p = PanelNamed<DailyGiftPanel>("dailyGiftPanel")) {
        j["panel"] = {{"open", p->gameObject()->activeInHierarchy()},
                      {"infoText", TextOf(p->infoText)},
                      {"scoreText", TextOf(p->scoreText)},
                      {"bagTexts", {TextOf(p->bag1Text), TextOf(p->bag2Text), TextOf(p->bag3Text)}},
                      {"randomBagNumber", p->randomBagNumber},
                      {"startTimer", p->startTimer},
                      {"chooseBag", p->chooseBag},
                      {"rewardGift", p->rewardGift},
                      {"openBagNumber", p->openBagNumber},
                      {"tickCounter", p->tickCounter},
                      {"answersShown", Shown(p->yesButton) && Shown(p->noButton)},
                      {"cross", Shown(p->cross)},
                      {"redIxon", Shown(p->redIxon)}};
    }
    return j;
}

nlohmann::json MilestoneState() {
    // Stays JSON null when there is no panel, whereas the streak and daily gift values are still
    // objects without their "panel" key.
    nlohmann::json j;
    if (auto* p = PanelNamed<MileStonePanel>("mileStonePanel")) {
        // The claim mark and redIxon are read with activeSelf, so they keep their value while the
        // panel is closed; the daily gift's redIxon goes through Shown and reads false then.
        j = {{"open", p->gameObject()->activeInHierarchy()},
             {"highScoreText", TextOf(p->highScoreText)},
             {"percentageText", TextOf(p->percentageText)},
             {"slider", p->slider ? p->slider->value() : 0.0f},
             {"claimInteractable", p->claimButton && p->claimButton->interactable},
             {"claimed", p->claim && p->claim->activeSelf()},
             {"redIxon", p->redIxon && p->redIxon->activeSelf()}};
    }
    return j;
}

}  // namespace

void PublishStartState(StartScreen& menu) {
    engine::ValuesPublisher* p = PublisherBeside(menu);
    StartScreen* m = &menu;
    p->publishWhen = [m] { return StartScreen::Instance.get() == m; };
    // The streak and milestone providers find their panels by name on each reading, so they need
    // no pointer to the menu; the daily gift needs it for the reward time.
    p->Add("streak", StreakState);
    p->Add("dailyGift", [m] { return DailyGiftState(*m); });
    p->Add("milestones", MilestoneState);
}

// --- The "Game" scene ---

void PublishGameManagerState(GameManagerGM& manager) {
    engine::ValuesPublisher* p = PublisherBeside(manager);
    GameManagerGM* m = &manager;
    // Several fields are read straight from this manager, so the check ties the published counters
    // to the instance in use.
    p->publishWhen = [m] { return GameManagerGM::Instance.get() == m; };
    p->Add("game", [m] {
        return nlohmann::json{
            {"HandBalls", m->HandBalls},
            {"StockBalls", m->StockBalls},
            {"TotalBallInStock", m->gameData.TotalBallInStock},
            {"balObjectVisible", m->balObject && m->balObject->activeSelf()},
            {"slowCharCounter", m->slowCharCounter},
            {"fastCharCounter", m->fastCharCounter},
            {"carCounter", m->carCounter},
            {"slowCharacters", m->slowCharacters},
            {"fastCharacters", m->fastCharacters},
            {"continuesNutmegCounter", m->continuesNutmegCounter},
            {"lastContinueNutmegCounter", m->lastContinueNutmegCounter},
            {"totalNutmeg", m->totalNutmeg},
            {"walkers", m->ActiveWalkerNames()},
            {"vehicles", m->ActiveVehicleNames()},
        };
    });
}

void PublishSoundState(SoundManager& sound) {
    engine::ValuesPublisher* p = PublisherBeside(sound);
    SoundManager* s = &sound;
    p->publishWhen = [s] { return SoundManager::Instance.get() == s; };
    // Both switches are static, so the provider captures nothing; `s` serves just for the instance
    // check above.
    p->Add("sound", [] { return nlohmann::json{{"Sound", SoundManager::Sound()}, {"Music", SoundManager::Music()}}; });
}

void PublishSwipeState(SwipeHandler& swipe) {
    SwipeHandler* s = &swipe;
    // No publishWhen is set here, so nothing in this function limits publishing to one handler.
    PublisherBeside(swipe)->Add("swipe", [s] {
        const engine::Vec3 start = s->startPosition;
        return nlohmann::json{{"CanSwipe", SwipeHandler::CanSwipe()}, {"startPosition", {start.x, start.y, start.z}}};
    });
}

void PublishLauncherState(FootballSpawner& spawner) {
    // The spawner just lends its object to the publisher: both providers scan the active scene and
    // take nothing from the spawner itself.
    engine::ValuesPublisher* p = PublisherBeside(spawner);
    p->Add("balls", BallsInFlight);
    p->Add("kickTargets", KickTargets);
}

void PublishHudState(GamePlayPanel& panel) {
    GamePlayPanel* hud = &panel;
    PublisherBeside(panel)->Add("hud", [hud] {
        nlohmann::json j;
        j["score"] = hud->score;
        j["GameScore"] = GameConstants::GameScore;
        j["scoreText"] = hud->scoreText ? hud->scoreText->text : "";
        j["stockBallBagText"] = hud->stockBallBagText ? hud->stockBallBagText->text : "";
        j["handBallBagText"] = hud->handBallBagText ? hud->handBallBagText->text : "";
        j["bonusText"] = hud->ShownBonusText();
        j["stockBonusText"] = hud->ShownStockBonusText();
        j["lowHandWarning"] = hud->IsLowHandWarningOn();
        j["useMeShown"] = hud->UsemeTextObject && hud->UsemeTextObject->activeSelf();
        j["background"] = GameConstants::CurrentBg;
        // The bag's button is looked up on the text's direct parent, so wrapping the text in
        // another object would make this read false. A missing parent or button also gives false,
        // and without the text the key is absent.
        if (engine::Text* bag = hud->stockBallBagText.get()) {
            auto* button = bag->transform()->parent()
                               ? bag->transform()->parent()->gameObject()->GetComponent<engine::Button>()
                               : nullptr;
            j["bagButtonInteractable"] = button ? button->interactable : false;
        }
        return j;
    });
}

void PublishTutorialState(TutorialManager& tutorial) {
    // Held as a Ref, unlike the plain pointers above, so a tutorial that is gone yields JSON null
    // instead of being read.
    engine::Ref<TutorialManager> ref(&tutorial);
    PublisherBeside(tutorial)->Add("tutorial", [ref] {
        nlohmann::json j;
        TutorialManager* t = ref.get();
        if (!t) return j;
        auto shown = [](engine::GameObject* go) { return go && go->activeSelf(); };
        // A hidden info text is published as "", even if its object still holds the last message.
        j["infoText"] = t->infoText && shown(t->infoText->gameObject()) ? t->infoText->text : "";
        j["ballbagText"] = t->ballbagText ? t->ballbagText->text : "";
        j["currentBagText"] = t->currentBagText ? t->currentBagText->text : "";
        j["gotoStep5"] = t->gotoStep5;
        j["player"] = shown(t->player);
        j["bag"] = shown(t->stockObject);
        j["question"] = shown(t->messagePanel);
        j["quitPanel"] = shown(t->QuitPanel);
        // The step flags belong to the tutorial's spawner on the "launcher" object, which is found
        // even while inactive. Without it the two keys are left out, so readers must not expect
        // them.
        if (auto* go = engine::GameObject::FindIncludingInactive("launcher"))
            if (auto* s = go->GetComponent<FootballSpawnerTutorial>()) {
                j["gotoStep2"] = s->gotoStep2;
                j["gotoStep3"] = s->gotoStep3;
            }
        return j;
    });
}
