/*
 * Runs a walker's frame cycle and its reactions to arrivals, nutmegs and hits. A repeating invoke
 * shows a sprite and switches the collision outline, nutmeg window and marker with it, so all of
 * them follow currentColliderIndex. Arrivals come in through the MoveObjects event and lead to a
 * replacement request. A hit stops the cycle and the movement, plays the stumble sprites and then
 * restarts both. Walk has to run before StartInvoke, because it computes the interval the cycle
 * repeats at.
 */
#include "field/PlayerManager.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiTweens.h"
#include "field/FieldBall.h"
#include "field/MoveObjects.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "game/RosterLinks.h"
#include "game/SoundManager.h"

namespace {
const char* const kWalkCycle = "FrameAnimation";
}

PlayerManager::PlayerManager() {
    // The hooks let code that sees PlayerManager only as a pointer reach its component and index.
    // They capture nothing, so setting them again with each new walker changes nothing.
    RosterLinks::walker = [](PlayerManager* p) -> engine::Component* { return p; };
    RosterLinks::walkerIndex = [](PlayerManager* p) { return p->index; };
}

void PlayerManager::OnCreate() {
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
    colliders = gameObject()->GetComponents<engine::PolygonCollider2D>();
    moveObjects = GetComponent<MoveObjects>();
    // Only the outline of the frame on show takes part in contacts.
    for (std::size_t i = 0; i < colliders.size(); ++i) colliders[i]->SetEnabled(int(i) == currentColliderIndex);
}

void PlayerManager::OnEnable() {
    if (moveObjects) {
        // Walk is added ahead of OnReachBoundries. Both are registered under this owner, so the
        // single RemoveOwner call in OnDisable drops them together.
        moveObjects->OnReachEndPosition.Add([this] { Walk(); }, this);
        moveObjects->OnReachEndPosition.Add([this] { OnReachBoundries(); }, this);
    }
    Walk();
    if (SoundManager::Sound() && footStepSource) footStepSource->Play();
    StartInvoke();
}

void PlayerManager::OnDisable() {
    CancelWalkCycle();
    if (moveObjects) moveObjects->OnReachEndPosition.RemoveOwner(this);
}

void PlayerManager::Walk() {
    if (moveObjects) moveObjects->speed = moveObjects->initialSpeed;
    // At 20 frames per second this gives 0.05 seconds. A rate of zero or less gives 0 instead of a
    // division by zero.
    secondsToWait = FPS > 0 ? 1.0f / FPS : 0.0f;
}

// --- Walk cycle ---

void PlayerManager::CancelWalkCycle() { CancelInvoke(kWalkCycle); }

void PlayerManager::StartInvoke() {
    // Cancelling first leaves one cycle running however often this is called. The first frame is
    // shown at once and the repeats follow after one interval.
    CancelWalkCycle();
    if (spriteRenderer) spriteRenderer->SetEnabled(true);
    FrameAnimation();
    InvokeRepeating(kWalkCycle, [this] { FrameAnimation(); }, secondsToWait, secondsToWait);
}

void PlayerManager::FrameAnimation() {
    if (animationSprites.empty()) return;
    // The sprite list may have become shorter since the last call, so the index is checked before
    // it is used as well as after it is advanced.
    if (currentFrameIndex >= int(animationSprites.size())) currentFrameIndex = 0;
    if (spriteRenderer) spriteRenderer->sprite = animationSprites[std::size_t(currentFrameIndex)];
    SetColliderForSprite(currentFrameIndex);
    if (++currentFrameIndex >= int(animationSprites.size())) currentFrameIndex = 0;
}

void PlayerManager::SetColliderForSprite(int spriteNum) {
    const int n = int(colliders.size());
    // The old outline goes off before the new one comes on. A frame without an outline of its own
    // leaves the walker with none enabled.
    if (currentColliderIndex >= 0 && currentColliderIndex < n) colliders[std::size_t(currentColliderIndex)]->SetEnabled(false);
    currentColliderIndex = spriteNum;
    if (spriteNum >= 0 && spriteNum < n) colliders[std::size_t(spriteNum)]->SetEnabled(true);
    // A frame without a window entry keeps the previous window and marker. The marker is the third
    // child, hence the test for more than two children.
    if (spriteNum >= 0 && spriteNum < int(frameWindows.size())) {
        const FrameWindow& w = frameWindows[std::size_t(spriteNum)];
        xMin = w.xMin;
        xMax = w.xMax;
        if (transform()->childCount() > 2) transform()->GetChild(2)->localPosition.x = w.markerX;
    }
}

std::pair<float, float> PlayerManager::NutmegWindow(float ballRadius) const {
    const int frame = currentColliderIndex;
    if (gapTable.Empty() || frame < 0 || frame >= int(frameWindows.size())) return {xMin, xMax};
    const FrameWindow w = gapTable.At(frame, ballRadius);
    // A closed window has xMin above xMax, so no distance can lie in it and shifting it would
    // serve no purpose.
    if (!w.Open()) return {w.xMin, w.xMax};
    // The marker stands where the frame's own gap is centred; a ball of
    // another size has its gap centred a little aside (mirrored with the
    // walker when it faces left).
    const float facing = std::cos(transform()->localEulerAngles.y * engine::Deg2Rad) < 0 ? -1.0f : 1.0f;
    // The caller measures from the frame's marker, so the window is moved by the distance between
    // the two gap centres. Facing right at scale 1, with centres at 0.10 and 0.08, aside is 0.02
    // and a window of -0.05 to 0.05 becomes -0.07 to 0.03.
    const float aside = facing * (w.markerX - frameWindows[std::size_t(frame)].markerX) * transform()->localScale.x;
    return {w.xMin - aside, w.xMax - aside};
}

// --- Arrival and replacement ---

void PlayerManager::OnReachBoundries() {
    // ChangeMe returns at once unless this is set.
    change = true;
    ChangeMe();
    // -1 until the first arrival: the walk onto the field is no escape.
    if (totalNutmegInOneSidedWalk == 0)
        if (auto* gm = GameManagerGM::Instance.get()) gm->HandleBallOnNutmeg(false, true, false);
    totalNutmegInOneSidedWalk = 0;
}

void PlayerManager::ChangeMe() {
    auto* gm = GameManagerGM::Instance.get();
    // Without a manager the flag stays set, so the request is still pending at the next call.
    if (!change || !gm) return;
    change = false;
    if (index > 3) gm->ActivateNewFastPlayer(index);
    else gm->ActivateNewSlowPlayer(index);
}

void PlayerManager::FadeOutCharacter() {
    if (!spriteRenderer) return;
    engine::DOFade(spriteRenderer, 0.0f, 0.5f).OnComplete([this] {
        isFadeOut = false;
        // The walker is moved to its entry edge while still transparent. Restoring the alpha first
        // would show it again where it faded.
        if (moveObjects) moveObjects->SetDirection();
        engine::Color c = spriteRenderer->color;
        c.a = 1;
        spriteRenderer->color = c;
        totalNutmegInOneSidedWalk = 0;
        // This asks for a replacement only if change was already set; the fade itself does not set
        // it.
        ChangeMe();
    });
}

// --- Hit ---

void PlayerManager::OnTriggerEnter(engine::Collider2D& other) {
    engine::GameObject* ball = other.gameObject();
    if (!ball || !ball->CompareTag("Football")) return;
    auto* h = ball->GetComponent<FieldBall>();
    if (!h) return;
    // A ball that has nutmegged passes through every walker.
    if (h->IsPassThroughPlayer()) return;
    // The tutorial's ball gets the same stumble and deviation, unreported and unfelt.
    const bool counts = h->CountsInMatch();
    if (auto* gm = GameManagerGM::Instance.get(); gm && counts) gm->HandleBallOnNutmeg(false, false, false);
    // With its collider off, the ball cannot set off further contacts on its way out.
    other.SetEnabled(false);
    // A running cycle would overwrite the stumble sprites and switch the outline.
    CancelWalkCycle();
    PlayhitSound();
    h->DeviateBall();
    if (spriteRenderer) {
        engine::DOColor(spriteRenderer, engine::Color::Red(), 0.5f)
            .OnStart([this] {
                // A speed of 0 holds the walker in place until StartFading calls Walk.
                if (moveObjects) moveObjects->speed = 0;
                StartRoutine(StumbleFrameAnimation());
            })
            .OnComplete([this] { engine::DOColor(spriteRenderer, engine::Color::White(), 0.2f); });
    }
    if (counts && GameConstants::Vibration()) engine::Platform::device().Vibrate();
}

void PlayerManager::PlayhitSound() {
    if (!SoundManager::Sound() || !hitSource || HitAudios.empty()) return;
    HitAudios[std::size_t(engine::GlobalRng().Range(0, int(HitAudios.size())))].PlayOn(*hitSource);
}

engine::Routine PlayerManager::StumbleFrameAnimation() {
    // Each sprite stays for one walk-cycle interval, so six sprites at 20 frames per second take
    // about 0.3 seconds.
    for (const engine::SpritePtr& s : stumbleSprites) {
        if (spriteRenderer) spriteRenderer->sprite = s;
        co_await engine::Seconds(secondsToWait);
    }
    StartRoutine(StartFading());
}

engine::Routine PlayerManager::StartFading() {
    co_await engine::NextFrame{};
    // This ends the stumble without any fade: the speed returns first, and two frames later the
    // cycle resumes from the frame after the one that was hit.
    Walk();
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    StartInvoke();
}
