/*
 * Plays the title while the next scene loads behind it. Splash puts the sounds, ball, crown and
 * music on one timeline built from the lengths of the first two sounds, and its last callback sets
 * activeScene. LoadScene runs alongside, polls that flag and lets the loaded scene in only once it
 * is set.
 */
#include "frontend/SplashScreen.h"

#include <algorithm>

#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/SoundManager.h"
#include "game/GameConstants.h"

namespace {
constexpr engine::Vec2 kBallEnd{78, 185};
constexpr engine::Vec2 kCrownEnd{75, 195};
// The crown lands this long before the second title sound ends.
constexpr float kCrownLead = 2.5f;
}  // namespace

void SplashScreen::OnCreate() { engine::Time::targetFrameRate = 60; }

void SplashScreen::Start() { StartRoutine(Splash()); }

void SplashScreen::PlaySound(std::size_t index) {
    if (!SoundManager::Sound() || !soundSource || index >= sounds.size()) return;
    sounds[index].PlayOn(*soundSource);
}

void SplashScreen::PlayMenuMusic() {
    if (!SoundManager::Music()) return;
    // Waits here if the worker is still busy. get() also empties the future, so the tracks are
    // kept in musics for later calls.
    if (musics.empty() && pendingMusics.valid()) musics = pendingMusics.get();
    if (musics.empty() && musicSource) musics = musicSource();
    if (musics.empty()) return;
    if (auto* sound = SoundManager::Instance.get())
        sound->PlayIntroMusic(musics[std::size_t(rng.Range(0, int(musics.size())))]);
}

engine::Routine SplashScreen::Splash() {
    // Synthesis is pure art: a worker makes the tracks while the title plays.
    if (SoundManager::Music() && musics.empty() && musicSource && !pendingMusics.valid())
        pendingMusics = std::async(std::launch::async, musicSource);
    if (BallImage) BallImage->anchoredPosition = {float(rng.Range(-500, 500)), -800};
    StartRoutine(LoadScene());
    co_await engine::NextFrame{};

    auto length = [this](std::size_t i) {
        return i < sounds.size() && sounds[i].audio ? sounds[i].audio->length() : 0.0f;
    };
    // A missing sound counts as 0 s. With lengths of 2 s and 4 s, the ball and second sound start
    // at 2 s, the crown at 3.5 s, the music at 6 s, and the scene may open at 6.1 s.
    const float l0 = length(0), l1 = length(1);
    engine::Sequence& seq = engine::Tweens::Sequence(gameObject());
    seq.InsertCallback(0, [this] { PlaySound(0); });
    seq.InsertCallback(l0, [this] {
        if (!BallImage) return;
        auto scaled = std::make_shared<bool>(false);
        engine::Tween& move = engine::DOAnchorPos(BallImage, kBallEnd, 1.0f).SetEase(engine::Ease::Linear);
        move.OnUpdate([this, scaled, &move] {
            // The flag lets the growth start once, just after 0.4 s of the 1 s move; without it
            // every later update would start another scale tween.
            if (*scaled || move.ElapsedPercentage() <= 0.4f) return;
            *scaled = true;
            engine::DOScale(BallImage, engine::Vec3{1, 1, 1}, 0.5f);
        });
    });
    seq.InsertCallback(l0, [this] { PlaySound(1); });
    seq.InsertCallback(std::max(0.0f, l0 + l1 - kCrownLead), [this] {
        if (CrownImage) engine::DOAnchorPos(CrownImage, kCrownEnd, 1.0f).SetEase(engine::Ease::InOutBounce);
    });
    seq.InsertCallback(l0 + l1, [this] { PlayMenuMusic(); });
    seq.InsertCallback(l0 + l1 + 0.1f, [] { activeScene = true; });
}

engine::Routine SplashScreen::LoadScene() {
    const bool signedIn = engine::Prefs::GetInt(PrefKeys::signin, 0) == 1;
    auto load = engine::SceneManager::LoadSceneAsync(signedIn ? "Start" : "Login");
    load->allowSceneActivation = activeScene;
    while (!load->isDone) {
        co_await engine::NextFrame{};
        co_await engine::NextFrame{};
        if (load->progress >= 0.9f) load->allowSceneActivation = activeScene;
    }
}
