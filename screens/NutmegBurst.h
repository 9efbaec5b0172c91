#pragma once
#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "game/AudioStorage.h"

namespace engine {
class AudioSource;
class RectTransform;
class Text;
class UIImage;
}  // namespace engine

/// The moment of a nutmeg, at the place it happened: a star burst that pops
/// out and fades, a "+1" (the points gained) that rises from it, and the
/// nutmeg's cheer. Over in kSeconds; up to kSlots at once, each a slot made
/// with the HUD, so nothing is made while it plays. Game time: it stands
/// still while the game is paused.
class NutmegBurst : public engine::Component {
public:
    static constexpr int kSlots = 3;
    static constexpr float kSeconds = 0.6f;
    /// How far the number rises over the burst (canvas units).
    static constexpr float kRise = 120.0f;

    struct Slot {
        engine::RectTransform* root = nullptr;   ///< placed at the nutmeg (anchored at the canvas centre)
        engine::UIImage* burst = nullptr;
        engine::RectTransform* number = nullptr; ///< the "+1", child of root
        engine::Text* numberText = nullptr;
        float t = -1;                            ///< seconds shown; below 0 while free
    };
    std::array<Slot, kSlots> slots;
    /// The lowest centre (canvas units from the centre, y up) a burst is put
    /// at: it keeps clear of the kick line and the ball waiting on it.
    float lowestY = -1e9f;
    engine::AudioSource* source = nullptr;
    AudioStorage cheer;

    /// A burst centred at `at` (canvas units from the centre, y up) with
    /// "+points"; the oldest slot is taken when all are showing.
    void Show(engine::Vec2 at, int points);
    /// Slots showing now.
    int Showing() const;

    void Update() override;

private:
    void Pose(Slot& s) const;
};
