#pragma once
#include "ball/FootballSpawner.h"

/// The tutorial's launcher: the game's launcher with unlimited free kicks of
/// the tutorial's ball. It tells the tutorial when the player first lets go
/// of the ball (step 2) and when the first ball is kicked (step 3).
class FootballSpawnerTutorial : public Tolvar::Brisko::FootballSpawner {
public:
    /// Step 2 has been asked for.
    bool gotoStep2 = false;
    /// Step 3 has been asked for.
    bool gotoStep3 = false;

protected:
    void Kick(engine::Vec3 direction) override;
    void OnSwipeEnabled() override;
};
