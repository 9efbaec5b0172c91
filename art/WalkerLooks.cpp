/*
 * Supplies the fixed table of figure descriptions that the drawing code reads for build, colours
 * and clothing. The table is created on the first call to Looks(), and each call returns a
 * reference to that same read-only array, so the reference stays valid for as long as the program
 * runs.
 */
#include "art/WalkerLooks.h"

namespace art::walkers {

const std::array<Look, 8>& Looks() {
    // The rows are filled by position, so their values must follow the field order of Look:
    // description, height, build, run, six colours from skin to accent, then the enums, three
    // flags and stoop. A field added in the middle of Look shifts the values after it. The last
    // field, strideScale, falls back to 1.0 where a row omits it; only the raincoat row sets it,
    // to 1.25. The row order matters too, since the first four have run false and the last four
    // true.
    static const std::array<Look, 8> looks = {{
        {"older man in a brown cardigan and a flat cap", 1.30f, 1.05f, false, H(0xf1c7a5), H(0xd4d4d4),
         H(0xa0673d), H(0x5a6178), H(0x3b2a20), H(0x7d8a5e), Hair::Fringe, Hat::FlatCap, Bag::None,
         Top::Cardigan, Bottom::Trousers, false, false, false, 0.10f},
        {"woman in a green summer dress with a shoulder bag", 1.32f, 0.9f, false, H(0xc68642), H(0x2b1a12),
         H(0x4fb477), H(0x4fb477), H(0xffc93c), H(0xe2725b), Hair::Long, Hat::None, Bag::Shoulder, Top::Dress,
         Bottom::Skirt, false, false, true, 0.0f},
        {"big man in a grey hoodie with headphones", 1.38f, 1.3f, false, H(0x8d5524), H(0x1a1a1a), H(0x8a94a6),
         H(0x3d5a8a), H(0xf0f0f0), H(0xff5a5f), Hair::Short, Hat::None, Bag::None, Top::Hoodie,
         Bottom::Trousers, true, true, false, 0.04f},
        {"woman in a navy trouser suit with a yellow tote", 1.34f, 0.95f, false, H(0x5c3a21), H(0x1b1210),
         H(0x2d3e6b), H(0x2d3e6b), H(0x1d1d1d), H(0xffc93c), Hair::Puff, Hat::None, Bag::Tote, Top::Suit,
         Bottom::Trousers, false, false, false, 0.0f},
        {"tall runner in a red tracksuit", 1.45f, 1.0f, true, H(0xf6d2b6), H(0xd98c45), H(0xe8433f),
         H(0xe8433f), H(0xffffff), H(0xffffff), Hair::Short, Hat::Headband, Bag::None, Top::Tracksuit,
         Bottom::Trousers, false, false, false, 0.0f},
        {"kid in a yellow raincoat and a blue cap with a backpack", 1.08f, 1.0f, true, H(0xe0ac7e), H(0x6b3e1e),
         H(0xffd23c), H(0x3d5a8a), H(0xd93a3a), H(0x3b82c4), Hair::Short, Hat::Cap, Bag::Backpack,
         Top::Raincoat, Bottom::Trousers, false, false, false, 0.0f, 1.25f},
        {"jogger in a teal top and black leggings with a ponytail", 1.33f, 0.85f, true, H(0xd9a06b),
         H(0x3a2416), H(0x22b5a5), H(0x2a2a35), H(0xff7eb3), H(0xffffff), Hair::Ponytail, Hat::None, Bag::None,
         Top::Sports, Bottom::Leggings, false, false, true, 0.0f},
        {"man in a grey suit running late with a briefcase", 1.38f, 1.0f, true, H(0xb07548), H(0x1a1410),
         H(0x6b7280), H(0x6b7280), H(0x2b1d14), H(0xff5a5f), Hair::Short, Hat::None, Bag::Briefcase, Top::Suit,
         Bottom::Trousers, false, false, false, 0.0f},
    }};
    return looks;
}

}  // namespace art::walkers
