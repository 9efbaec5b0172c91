#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

/// The head-up display as the game code below the screens sees it: the bag
/// and hand counters, the score and the bonus pop-ups. The game manager, the
/// ball and the vehicles report to it without including the screens, whose
/// GamePlayPanel is the real one; each report is skipped while Current() is
/// null.
class GameHud {
public:
    /// One point (a nutmeg).
    virtual void SetScore() = 0;
    virtual void SetBallsText(int stockBall, int handBall) = 0;
    virtual void SetBonusText(const std::string& bonusText) = 0;
    virtual void SetStockBonusText(int bonus) = 0;
    /// A ball flies from the bag to the hand over `time` seconds.
    virtual void AnimateBallFromStockBag(float time) = 0;
    /// Starts or ends the low-hand warning for this hand count.
    virtual void FlashHandBallImage(int handball) = 0;
    /// A nutmeg happened here (world point): its burst, "+1" and cheer.
    virtual void ShowNutmegAt(engine::Vec3 /*where*/) {}
    /// A ball left the field here without a nutmeg: its sound.
    virtual void ShowMissAt(engine::Vec3 /*where*/) {}

    /// The live owner's HUD; null without a live owner, or while it has none.
    static GameHud* Current();

protected:
    ~GameHud() = default;
};

/// The owner of the in-game panels as the game code sees it. GameUIManager
/// (screens/) is the one and registers itself here when it is created.
class GameHudOwner : public engine::Component {
public:
    /// The live owner; a destroyed one, or one of an unloaded scene, is none.
    static inline engine::Ref<GameHudOwner> Live;
    /// The HUD it holds now, or null.
    virtual GameHud* Hud() const = 0;
};

inline GameHud* GameHud::Current() {
    GameHudOwner* owner = GameHudOwner::Live.get();
    return owner ? owner->Hud() : nullptr;
}
