#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace Tolvar::Brisko {

/// The aiming line and the kick request. While the finger is down it lays its
/// dots along the path a ball kicked with the current swipe would take; on a
/// valid release it raises OnEndFiring with the swipe vector. Enabling it
/// switches swiping on, disabling it switches swiping off. The line starts at
/// this object's position.
class TrajectoryHandler : public engine::Component {
public:
    /// Template of one dot (a small sprite).
    engine::Template DotPrefab;
    int NumberOfTrajectoryDots = 10;
    /// Degrees below the horizontal that a finger movement may still point
    /// and count as a kick.
    float offsetRotation = 0;
    /// Raised with the swipe vector on a valid release.
    static inline engine::Event<engine::Vec3> OnEndFiring;
    /// Filled on the first frame, all inactive.
    std::vector<engine::GameObject*> trajectoryDots;

    void SubscribeToInputManager();
    void UnsubscribeToInputManager();
    void StartFiring(engine::Vec3 startPos);
    void Fire(engine::Vec3 movement);
    void EndFiring(engine::Vec3 movement);
    void SetTrajectoryPoints(engine::Vec3 posStart, engine::Vec2 direction);

    /// True when a swipe vector points within the accepted cone: at least
    /// 90 - offsetRotation degrees away from straight up.
    bool IsValidAim(engine::Vec3 movement) const;

    void OnEnable() override;
    void Start() override;
    /// Swiping switched off during a swipe (a pause, the tutorial's steps)
    /// ends it unseen: its line is taken down rather than left on screen.
    void Update() override;
    void OnDisable() override;
};

}  // namespace Tolvar::Brisko
