#include "screens/GamePlayPanel.h"

#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UiTweens.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "game/SoundManager.h"
#include "screens/NutmegBurst.h"
#include "engine/Camera.h"
#include "engine/audio/AudioSource.h"

#if __has_include("online/AdsManager.h")
#include "online/AdsManager.h"
#define HUD_HAS_ADS 1
#endif

namespace {

// The warning red of the UI palette: reads as "alarm" on the bag and the
// hand pictures without turning them into a dark blot.
constexpr engine::Color kWarnRed = engine::Color::Hex(0xff5a5f);

engine::UIImage* ImageOf(engine::RectTransform* rect) {
    return rect ? rect->gameObject()->GetComponent<engine::UIImage>() : nullptr;
}

// A pop-up keeps its text on itself or on a child (a burst may sit under it).
engine::Text* TextOf(engine::RectTransform* rect) {
    return rect ? rect->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
}

bool Shown(engine::RectTransform* rect) { return rect && rect->gameObject()->activeSelf(); }

// A "+N" pop-up: shown, moved to `toY` over `seconds`, then hidden and put
// back at `restY`. One at a time: a number while one is moving is dropped.
void PopNumber(engine::RectTransform* rect, int bonus, float toY, float seconds, float restY) {
    if (bonus <= 0 || !rect || engine::Tweens::IsTweening(rect)) return;
    if (auto* t = TextOf(rect)) t->text = "+" + std::to_string(bonus);
    rect->gameObject()->SetActive(true);
    engine::Ref<engine::RectTransform> keep = rect;
    engine::DOAnchorPosY(rect, toY, seconds).OnComplete([keep, restY] {
        if (auto* r = keep.get()) {
            r->gameObject()->SetActive(false);
            engine::DOAnchorPosY(r, restY, 0.01f);
        }
    });
}

}  // namespace

// --- Lifecycle ---

void GamePlayPanel::OnEnable() {
    StartRoutine(OpeningFade());

    // The game manager's enable steps have read playOn by now (it is built first).
    if (GameConstants::playOn) {
        GameConstants::playonCounter += 1;
        if (!GameConstants::playOnAd) {
            score = GameConstants::GameScore;
            GameConstants::tempScore = true;
        }
        GameConstants::playOn = false;
    }

    PickBackground();
    ShowScore();
    // The counters as the game starts, from the first frame drawn: the bag
    // as saved and the hand of a new game (a continue keeps its hand); the
    // manager's start-up confirms them a few frames later.
    if (auto* gm = GameManagerGM::Instance.get())
        SetBallsText(gm->gameData.TotalBallInStock, GameConstants::tempScore ? gm->HandBalls : 1);
}

void GamePlayPanel::Start() {
    engine::Prefs::SetInt(PrefKeys::tuto, 0);
    // A rewarded-video continue restores its score only now, one frame in.
    if (engine::Prefs::GetInt(PrefKeys::adover, 0) == 1) {
        score = engine::Prefs::GetInt(PrefKeys::ballsscore, 0);
        ShowScore();
        engine::Prefs::SetInt(PrefKeys::adover, 0);
    }
    engine::Prefs::SetInt(PrefKeys::ballsscore, 0);
#ifdef HUD_HAS_ADS
    if (auto* ads = AdsManager::Instance.get()) ads->RequestInterstitial();
#endif
}

engine::Routine GamePlayPanel::OpeningFade() {
    engine::UIImage* fade = fadeImage.get();
    if (!fade) co_return;
    fade->gameObject()->SetActive(true);
    fade->fillAmount = 1;
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    engine::Ref<engine::UIImage> keep = fade;
    engine::Tweens::Value(fade, 1.0f, 0.0f, 0.8f, [keep](float v) {
        if (auto* f = keep.get()) f->fillAmount = v;
    }).OnComplete([keep] {
        if (auto* f = keep.get()) f->gameObject()->SetActive(false);
    });
}

void GamePlayPanel::PickBackground() {
    const int count = int(bgs.size());
    // With fewer than two pictures the draw below could never end.
    if (count < 2) {
        GameConstants::CurrentBg = 0;
    } else {
        int c = 0;
        while (c == GameConstants::CurrentBg) c = engine::GlobalRng().Range(0, count);
        GameConstants::CurrentBg = c;
    }
    if (auto* bg = background.get(); bg && count > 0) bg->sprite = bgs[std::size_t(GameConstants::CurrentBg)];
}

void GamePlayPanel::ShowScore() {
    if (auto* t = scoreText.get()) t->text = "Score : " + std::to_string(score);
    GameConstants::GameScore = score;
}

// --- Score ---

void GamePlayPanel::SetScore() {
    score += 1;
    ShowScore();
    if (GameConstants::tempScore) GameConstants::TempGameScore += 1;

    if (auto* gm = GameManagerGM::Instance.get()) {
        if (score == 7) gm->ActivateNewFastPlayer(-1);
        if (score % 10 == 0 && score >= 10 && score <= 80) {
            const int k = score / 10;
            gm->AddStockBall(k);
            SetBonusText("+" + std::to_string(k));
        }
    }
    // AddStockBall may, in principle, end this scene's objects; ask again.
    if (score % 10 == 0)
        if (auto* gm = GameManagerGM::Instance.get()) gm->PlayBonusSound();
}

void GamePlayPanel::SetBallsText(int stockBall, int handBall) {
    if (auto* t = stockBallBagText.get()) t->text = std::to_string(stockBall);
    if (auto* t = handBallBagText.get()) t->text = "x" + std::to_string(handBall);
}

// --- Pop-ups ---

void GamePlayPanel::SetBonusText(const std::string& bonusText) {
    engine::RectTransform* rect = bonusTextObject.get();
    if (!rect || engine::Tweens::IsTweening(rect)) return;
    if (auto* t = TextOf(rect)) t->text = bonusText;
    rect->gameObject()->SetActive(true);
    // Neither tween below runs on the message itself, so a later call always
    // gets through and replaces the text ("10 in a row" right after "+1"),
    // while each call's own sequence still hides the message 2 s after that
    // call. Both belong to the panel and end with its scene.
    engine::Ref<engine::RectTransform> keep = rect;
    bonusPopIn_.Kill();
    rect->transform()->localScale = {0.6f, 0.6f, 1};
    bonusPopIn_ = engine::Tweens::Value(this, 0.6f, 1.0f, 0.25f, [keep](float s) {
                      if (auto* r = keep.get()) r->transform()->localScale = {s, s, 1};
                  })
                      .SetEase(engine::Ease::OutBack)
                      .Handle();
    engine::Tweens::Sequence(this).AppendInterval(2.0f).AppendCallback([keep] {
        if (auto* r = keep.get()) r->gameObject()->SetActive(false);
    });
}

void GamePlayPanel::SetStockBonusText(int bonus) { PopNumber(stockBonusText.get(), bonus, -150, 1.5f, -40); }

void GamePlayPanel::SetCurrentBonusText(int bonus) { PopNumber(currentBonusText.get(), bonus, 180, 1.0f, 140); }

void GamePlayPanel::AnimateBallFromStockBag(float time) {
    engine::RectTransform* rect = stockBallAnimation.get();
    if (!rect || engine::Tweens::IsTweening(rect)) return;
    rect->gameObject()->SetActive(true);
    engine::Ref<engine::RectTransform> keep = rect;
    engine::DOAnchorPosY(rect, -870, time).OnComplete([keep] {
        if (auto* r = keep.get()) {
            r->gameObject()->SetActive(false);
            r->anchoredPosition.y = -80;
        }
    });
    if (auto* gm = GameManagerGM::Instance.get()) FlashHandBallImage(gm->HandBalls);
}

// --- Nutmeg and miss ---

void GamePlayPanel::ShowNutmegAt(engine::Vec3 where) {
    auto* burst = nutmegBurst.get();
    const engine::Camera* camera = engine::Camera::main();
    if (!burst || !camera) return;
    // Canvas units from its centre, y up, as the burst's slots are placed.
    const engine::Vec3 s = camera->WorldToScreenPoint(where);
    burst->Show({s.x - engine::Camera::canvasWidth / 2, engine::Camera::canvasHeight / 2 - s.y}, 1);
}

void GamePlayPanel::ShowMissAt(engine::Vec3) {
    if (SoundManager::Sound() && missSource && missAudio.audio) missAudio.PlayOn(*missSource);
}

// --- Low-hand warning ---

void GamePlayPanel::FlashHandBallImage(int handball) {
    auto* gm = GameManagerGM::Instance.get();
    const int stock = gm ? gm->StockBalls : 0;
    engine::RectTransform* bag = stockBallBagImage.get();
    engine::RectTransform* hand = handBallBagImage.get();

    if (handball > 3 || stock < 1 || GameManagerGM::IsStockBallTransferLimitReached()) {
        if (bag) {
            engine::Tweens::Kill(bag);
            // The fade back to white belongs to the picture, not to the warning,
            // so a warning that starts again at once is not held up by it.
            if (auto* img = ImageOf(bag)) {
                engine::Tweens::Kill(img);
                engine::DOColor(img, engine::Color::White(), 0.1f);
            }
        }
        if (auto* hint = UsemeTextObject.get()) hint->SetActive(false);
        if (gm) gm->StopLoopSoundSource();
        if (hand) {
            if (auto* img = ImageOf(hand)) img->color = engine::Color::White();
            engine::Tweens::Kill(hand);
            // Set at once: a 0 s tween made just before the kill would die with it.
            hand->transform()->localScale = {1, 1, 1};
        }
        return;
    }

    if (bag && !engine::Tweens::IsTweening(bag)) {
        if (auto* img = ImageOf(bag)) {
            engine::Tweens::Kill(img);
            engine::DOColor(img, kWarnRed, 0.8f).SetLoops(-1).SetTarget(bag);
        }
        if (auto* hint = UsemeTextObject.get()) hint->SetActive(true);
    }
    if (!hand || engine::Tweens::IsTweening(hand)) return;
    engine::DOScale(hand, engine::Vec3{1.2f, 1.2f, 1}, 0.5f).SetLoops(-1);
    if (auto* img = ImageOf(hand)) {
        engine::Tweens::Sequence(hand)
            .Append(engine::DOColor(img, kWarnRed, 1.0f))
            .Append(engine::DOColor(img, engine::Color::White(), 1.0f))
            .SetLoops(-1);
    }
}

bool GamePlayPanel::IsLowHandWarningOn() const {
    auto* hand = handBallBagImage.get();
    return hand && engine::Tweens::IsTweening(hand);
}

std::string GamePlayPanel::ShownBonusText() const {
    auto* rect = bonusTextObject.get();
    if (!Shown(rect)) return "";
    auto* t = TextOf(rect);
    return t ? t->text : "";
}

std::string GamePlayPanel::ShownStockBonusText() const {
    auto* rect = stockBonusText.get();
    if (!Shown(rect)) return "";
    auto* t = TextOf(rect);
    return t ? t->text : "";
}

// --- Bag button ---

void GamePlayPanel::OnStockBallButtonClicked() {
    auto* gm = GameManagerGM::Instance.get();
    if (!gm) return;
    gm->PlaySuccessNutmeg();
    if (!GameConstants::Gocrazy() && GameManagerGM::IsStockBallTransferLimitReached()) {
        if (auto* text = stockBallBagText.get())
            if (auto* parent = text->transform()->parent())
                if (auto* button = parent->gameObject()->GetComponent<engine::Button>()) button->interactable = false;
        return;
    }
    if (gm->OnStockBallBagClicked()) AnimateBallFromStockBag(0.35f);
}
