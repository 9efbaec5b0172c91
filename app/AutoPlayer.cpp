/*
 * Keeps one process-wide player maker, null until SetMaker stores one; later calls replace it.
 */
#include "app/AutoPlayer.h"

namespace AutoPlayers {
namespace {
Maker& TheMaker() {
    static Maker maker = nullptr;
    return maker;
}
}  // namespace

void SetMaker(Maker maker) { TheMaker() = maker; }
Maker GetMaker() { return TheMaker(); }
}  // namespace AutoPlayers
