#include "screens/GameoverPanel.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UiTweens.h"
#include "frontend/MessagePanel.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/SoundManager.h"
#include "online/AdsManager.h"
#include "online/FirebaseManager.h"

namespace {

constexpr int kBagContinueBalls = 10;
constexpr const char* kRecordName = "GameData";

void ShowMessage(MessagePanel* panel, const std::string& text) {
    if (!panel) return;
    panel->SetMessage(text);
    panel->gameObject()->SetActive(true);
}

}  // namespace

void GameoverPanel::OnCreate() {
    // The first panel stays the registered one; a second is neither
    // registered nor destroyed.
    if (!Instance) Instance = this;
    LoadGameData();
}

void GameoverPanel::LoadGameData() {
    gameData = FileManager::Load<GameData>(FileManager::RecordPath(kRecordName)).value_or(GameData{});
}

void GameoverPanel::OnEnable() {
    // The background of the game that just ended.
    const int bg = GameConstants::CurrentBg;
    if (auto* image = GetComponent<engine::UIImage>(); image && bg >= 0 && bg < int(bgs.size()))
        image->sprite = bgs[std::size_t(bg)];
}

void GameoverPanel::Start() {
    if (SoundManager::Sound() && stingSource && stingAudio.audio) stingAudio.PlayOn(*stingSource);
    ShowGameover();
}

void GameoverPanel::ShowGameover() {
    // 1. The ball flies into place beside the score.
    if (auto* ball = ballImage.get()) {
        engine::DOAnchorPos(ball, {-160, -72}, 0.5f).SetDelay(0.5f);
        engine::DOScale(ball, engine::Vec3{2.1f, 2.1f, 0}, 0.5f).SetDelay(0.5f);
    }
    // 2, 3. Score and bag.
    if (auto* t = ScoreText.get()) t->text = "Score:" + std::to_string(GameConstants::GameScore);
    if (auto* t = stockBallBagText.get()) t->text = std::to_string(gameData.TotalBallInStock);

    // 4. Kept for a video continue (every game start resets it to 0).
    engine::Prefs::SetInt(PrefKeys::ballsscore, engine::Prefs::GetInt(PrefKeys::ballsscore, 0) + GameConstants::GameScore);

    // 5. The running total counts only games that ended online; a continued
    // game adds only what was scored since the continue.
    if (engine::Platform::device().IsReachable()) {
        engine::Log::Info("ReacHable");
        int points = GameConstants::GameScore;
        if (GameConstants::tempScore) {
            points = GameConstants::TempGameScore;
            GameConstants::tempScore = false;
            GameConstants::TempGameScore = 0;
        }
        engine::Prefs::SetInt(PrefKeys::highscore, engine::Prefs::GetInt(PrefKeys::highscore, 0) + points);
        if (auto* firebase = Tolvar::FirebaseManager::Instance.get()) firebase->UpdateHighScore();
    } else {
        engine::Log::Info("NotReacHable");
    }

    // 6. The two ways to continue appear only through the play-on button.
    if (auto* b = playonVideoButton.get()) b->gameObject()->SetActive(false);
    if (auto* b = ballBagButton.get()) b->gameObject()->SetActive(false);

    // 7. One continue per chain of games.
    if (auto* b = playonButton.get()) {
        if (GameConstants::playonCounter <= 0) {
            b->interactable = true;
        } else {
            b->interactable = false;
            GameConstants::playonCounter = 0;
        }
    } else if (GameConstants::playonCounter > 0) {
        GameConstants::playonCounter = 0;
    }

    // 8. An interstitial on every second game over; a failed attempt still
    // restarts the count.
    if (++GameConstants::ADS_COUNTER == 2) {
        GameConstants::ADS_COUNTER = 0;
        if (auto* ads = AdsManager::Instance.get()) ads->ShowInterstitialAd();
    }
}

void GameoverPanel::OnDisable() {
    FileManager::Save(gameData, FileManager::RecordPath(kRecordName));
    if (!GameConstants::playOn) GameConstants::GameScore = 0;
}

void GameoverPanel::PlayButtonSound() {
    SoundManager::PlayButtonClick(buttonSoundSource.get(), buttonAudioClip);
}

void GameoverPanel::OnPlayAgainButtonClicked() {
    PlayButtonSound();
    engine::SceneManager::LoadScene("Game");
}

void GameoverPanel::OnPlayOnButtonClicked() {
    PlayButtonSound();
    if (auto* b = ballBagButton.get()) b->gameObject()->SetActive(!b->gameObject()->activeSelf());
    if (auto* b = playonVideoButton.get()) b->gameObject()->SetActive(!b->gameObject()->activeSelf());
}

void GameoverPanel::OnBallBagButtonClicked() {
    PlayButtonSound();
    if (gameData.TotalBallInStock < kBagContinueBalls) {
        ShowMessage(messagePanel.get(), "Not enough balls! You need atleast 10 balls in the ball bag");
        return;
    }
    // The balls leave the bag in the next game, one by one.
    GameConstants::playOn = true;
    OnPlayAgainButtonClicked();
}

void GameoverPanel::OnHomeButtonClicked() {
    PlayButtonSound();
    GameConstants::NextScene = "Start";
    engine::SceneManager::LoadScene("Loading");
}

void GameoverPanel::OnRewardedVideoButtonClicked() {
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads) {
        OnPlayAgainButtonClicked();
        return;
    }
    if (ads->rewardBasedVideo && ads->IsRewardedVideoLoaded()) {
        engine::Ref<GameoverPanel> self = this;
        ads->ShowRewardBasedVideo([self] {
            GameoverPanel* panel = self.get();
            if (!panel) return;
            engine::Prefs::SetInt(PrefKeys::adover, 1);
            GameConstants::playOn = true;
            GameConstants::playOnAd = true;
            panel->OnPlayAgainButtonClicked();
        });
        return;
    }
    ShowMessage(messagePanel.get(), "Unfortunately, no ads are available at this point");
}
