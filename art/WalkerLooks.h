#pragma once
// The looks catalogue of the street's people: what each of the eight wears
// and how they are built. Internal to the walkers' art.
#include <array>

#include "engine/Math.h"

namespace art::walkers {

enum class Hair { Short, Long, Bun, Puff, Ponytail, Fringe };
enum class Hat { None, Cap, FlatCap, Headband };
enum class Bag { None, Shoulder, Backpack, Briefcase, Tote };
enum class Top { Cardigan, Dress, Hoodie, Suit, Tracksuit, Raincoat, Sports };
enum class Bottom { Trousers, Skirt, Leggings };

struct Look {
    const char* description;
    float height;  // head to feet
    float build;   // torso and limb thickness factor
    bool run;
    engine::Color skin, hairColor, top, bottom, shoes, accent;
    Hair hair;
    Hat hat;
    Bag bag;
    Top topKind;
    Bottom bottomKind;
    bool headphones;
    bool beard;
    bool shortSleeves;
    float stoop;  // extra forward lean, radians
    float strideScale = 1.0f;  // kids take big leaps for their size
};

inline engine::Color H(unsigned rgb) { return engine::Color::Hex(rgb); }

/// The eight people, 0..3 walking, 4..7 running.
const std::array<Look, 8>& Looks();

}  // namespace art::walkers
