#include "scenes/GameScene.h"

#include "art/Scenery.h"
#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameManagerGM.h"
#include "scenes/FrontEndArt.h"
#include "scenes/GameField.h"
#include "scenes/StatePublishers.h"
#include "uikit/ScreenKit.h"

GameManagerGM* BuildGameCore() {
    // The splash normally brings the sound controller; a run that starts in
    // the game (tests, scripted runs) brings its own.
    BringSoundManager();

    kit::MainCamera();

    auto* obj = engine::GameObject::Create("GameManagerGM");
    auto* manager = obj->AddComponent<GameManagerGM>();
    PublishGameManagerState(*manager);
    manager->singleShotSoundSource = obj->AddComponent<engine::AudioSource>();
    manager->LoopSoundSource = obj->AddComponent<engine::AudioSource>();
    manager->Bonus = {art::sounds::Bonus(), 0.8f};
    manager->LowBalls = {art::sounds::LowBalls(), 0.7f};
    manager->SuccessNutmeg = {art::sounds::SuccessNutmeg(), 0.8f};
    manager->Swipe = {art::sounds::Swipe(), 0.6f};
    manager->MultiNutmeg = {art::sounds::MultiNutmeg(), 0.9f};

    // The ball waiting on the launcher at the kick line; shown while the
    // hand holds a ball.
    const float ppu = GameArtPixelsPerUnit();
    auto* ball = engine::GameObject::Create("balObject");
    ball->transform.localPosition = {0, field::kKickLineY, 0};
    auto* sr = ball->AddComponent<engine::SpriteRenderer>();
    sr->sprite = engine::Sprite::Make(engine::Texture::FromImage(art::MakeBall(ppu), "balObject"), ppu);
    sr->sortingOrder = 10;
    manager->balObject = ball;

    return manager;
}
