#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace Tolvar::Brisko {

/// Turns the primary pointer's press, drag and release into three static
/// events carrying world vectors. The swipe vector is always the press point
/// minus the current point, so an upward swipe gives a downward vector.
/// Nothing happens while CanSwipe is off.
class SwipeHandler : public engine::Component {
public:
    /// Master switch; starts off. Off: no events, startPosition untouched.
    static bool CanSwipe() { return _canSwipe; }
    static void SetCanSwipe(bool value) { _canSwipe = value; }

    /// The frame the pointer goes down: the world point under it.
    static inline engine::Event<engine::Vec3> OnSwipeStarted;
    /// Each later frame the pointer is held with a non-zero swipe vector.
    static inline engine::Event<engine::Vec3> OnSwipe;
    /// The frame the pointer is released: the swipe vector (also when zero).
    static inline engine::Event<engine::Vec3> OnSwipeEnded;

    /// World point where the last press seen began; kept after release.
    engine::Vec3 startPosition;

    void Update() override;

private:
    static inline bool _canSwipe = false;
};

}  // namespace Tolvar::Brisko
