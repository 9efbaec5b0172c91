#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace Tolvar::Brisko {

/// The launcher at the kick line: makes one ball per valid kick while the
/// player holds hand balls, and slides sideways under the drag control along
/// the bottom of the screen (swiping is off while that control is touched).
class FootballSpawner : public engine::Component {
public:
    /// Builds one ball (an object with a FootballHandler).
    engine::Template PlayerPrefab;
    /// Given to every ball as its Speed (curve parameter per second); > 0.
    float PlayerSpeed = 1;
    /// The camera's world rectangle, taken on the first frame.
    engine::Rect cameraRect;
    /// The pending EnableSwipe routine; empty when none.
    engine::RoutineHandle swipeEnum;

    /// The drag control's pointer down, drag and up.
    void OnDown();
    void OnDrag();
    void OnUp();
    /// OnEndFiring handler: one ball kicked with this swipe vector, unless
    /// the release only closed the pause screen.
    void SpawnPlayer(engine::Vec3 direction);
    /// Waits three frames, then switches swiping back on.
    engine::Routine EnableSwipe();

protected:
    /// The kick itself: the game's launcher kicks while the player holds
    /// hand balls.
    virtual void Kick(engine::Vec3 direction);
    /// Makes a ball from PlayerPrefab at the launcher; null without a template.
    engine::GameObject* MakeBall();
    /// Swiping has just been switched back on after a release.
    virtual void OnSwipeEnabled() {}

public:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
};

}  // namespace Tolvar::Brisko
