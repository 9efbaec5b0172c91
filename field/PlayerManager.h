#pragma once
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/render/Texture.h"
#include "field/LegGaps.h"
#include "game/AudioStorage.h"

class MoveObjects;
namespace engine {
class AudioSource;
class Collider2D;
class PolygonCollider2D;
class SpriteRenderer;
}  // namespace engine

/// One person walking across the field. Animates the walk cycle with one
/// collision outline per frame (only the outline of the frame on show is
/// enabled), stumbles and flashes red when a ball hits its body, fades out
/// after a nutmeg and asks the game manager for its replacement, and reports
/// a crossing without a nutmeg as an escape. MoveObjects does the moving.
class PlayerManager : public engine::Component {
public:
    PlayerManager();

    /// Place in GameManagerGM::playerManagers; 0..3 slow, 4..7 fast.
    int index = 0;
    /// Depth line: a ball must reach this depth before the nutmeg test applies.
    float zHeight = 0;
    /// Nutmeg window for d = nutmeg marker x - ball x, both ends included.
    float xMin = 0, xMax = 0;
    /// The leg gap of one walk frame (see field/LegGaps.h).
    using FrameWindow = field::FrameWindow;
    /// Optional, one per walk frame: when set, the marker and the window
    /// follow the frame on show together with its outline, so that the ball
    /// is judged against the legs the player sees: the ball tests once the
    /// frame is complete, so it sees the walk frame drawn with it. Windows are symmetric
    /// about the marker (xMin = -xMax), so a walker mirrored to walk left
    /// keeps them; during a stumble the window of the frame hit stays, like
    /// its outline.
    std::vector<FrameWindow> frameWindows;
    /// Optional: the leg gaps for balls of several sizes. When set, a ball
    /// is judged by NutmegWindow for its own drawn size, so a weak kick's
    /// smaller ball that the picture shows clear between the legs scores.
    field::GapTable gapTable;
    /// The window for d = nutmeg marker x - ball x for a ball of
    /// `ballRadius` (world units) in the walk frame on show: xMin, xMax as
    /// they are without a gap table.
    std::pair<float, float> NutmegWindow(float ballRadius) const;
    /// Frames per second of the walk cycle.
    float FPS = 20;
    std::vector<engine::SpritePtr> stumbleSprites;
    std::vector<engine::SpritePtr> animationSprites;
    /// One outline per walk frame, in frame order; taken on creation.
    std::vector<engine::PolygonCollider2D*> colliders;
    engine::SpriteRenderer* spriteRenderer = nullptr;
    int currentColliderIndex = 0;
    /// The next walk frame to show.
    int currentFrameIndex = 0;
    /// 1 / FPS (0 when FPS <= 0).
    float secondsToWait = 0;
    MoveObjects* moveObjects = nullptr;
    /// Nutmegs during the current crossing; -1 until the first arrival.
    int totalNutmegInOneSidedWalk = -1;
    engine::AudioSource* footStepSource = nullptr;
    engine::AudioSource* hitSource = nullptr;
    /// One is picked at random per hit.
    std::vector<AudioStorage> HitAudios;
    /// Due to be replaced; ChangeMe acts only when set.
    bool change = false;
    /// Fading out after a nutmeg; balls leave it out of their nutmeg test.
    bool isFadeOut = false;

    /// Speed back to initialSpeed, secondsToWait recomputed.
    void Walk();
    /// Restarts the walk cycle from currentFrameIndex.
    void StartInvoke();
    /// Shows the next walk frame and enables its outline.
    void FrameAnimation();
    void SetColliderForSprite(int spriteNum);
    /// Arrival handler (MoveObjects::OnReachEndPosition).
    void OnReachBoundries();
    /// Asks the game manager for a replacement when `change` is set.
    void ChangeMe();
    /// Called by the ball on a nutmeg: fade out, then back to an edge and replaced.
    void FadeOutCharacter();
    void PlayhitSound();

    engine::Routine StumbleFrameAnimation();
    engine::Routine StartFading();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider2D& other) override;

private:
    void CancelWalkCycle();
};
