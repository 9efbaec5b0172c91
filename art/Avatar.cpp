#include "art/Avatar.h"

#include <cctype>
#include <sstream>

#include "art/Canvas.h"
#include "art/Hud.h"

namespace art {

namespace {
// The first code point of a word (UTF-8), upper-cased when it is ASCII.
std::string FirstLetter(const std::string& word) {
    if (word.empty()) return {};
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte letter gives n = 2 and
    // is never cut in half.
    std::size_t n = 1;
    while (n < word.size() && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80) ++n;
    std::string letter = word.substr(0, n);
    // The cast matters because toupper is undefined for negative char values.
    if (n == 1) letter[0] = char(std::toupper(static_cast<unsigned char>(letter[0])));
    return letter;
}
}  // namespace

std::string AvatarInitials(const std::string& name) {
    std::istringstream in(name);
    std::string initials;
    int words = 0;
    // The count is tested before reading, so the loop stops without extracting a third word.
    for (std::string word; words < 2 && in >> word; ++words) initials += FirstLetter(word);
    return initials.empty() ? "?" : initials;
}

engine::Image Avatar(const std::string& name, const std::string& seed, int sizePx) {
    // The street's colours, so a badge sits well on the game's panels.
    static const unsigned palette[] = {0x2e86de, 0x10ac84, 0xee5253, 0xff9f43, 0x8e44ad, 0x00a8a8, 0xd35400, 0x3b5bdb};
    // Unsigned arithmetic wraps, so the mixing is well defined and a seed gives the same colour
    // each time. An empty seed leaves the starting value, which still picks a valid entry.
    unsigned hash = 2166136261u;
    for (char c : seed) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const engine::Color base = engine::Color::Hex(palette[hash % (sizeof palette / sizeof palette[0])]);

    Canvas canvas(sizePx, sizePx);
    const float s = float(sizePx);
    canvas.Circle(s / 2, s / 2, s * 0.48f);
    // The light centre sits up and left of the middle, which makes the disc look rounded. The path
    // is kept for the rim.
    canvas.FillRadial(s * 0.38f, s * 0.32f, s * 0.7f,
                      {{0, engine::Color{base.r + (1 - base.r) * 0.35f, base.g + (1 - base.g) * 0.35f,
                                         base.b + (1 - base.b) * 0.35f, 1}},
                       {1, base}},
                      true);
    canvas.Stroke(engine::Color::White(), s * 0.04f);
    canvas.TextOutlined(s / 2, s * 0.52f, AvatarInitials(name), s * 0.4f, engine::Color::White(), hud::Navy(),
                        s * 0.03f);
    return canvas.ToImage();
}

}  // namespace art
