/*
 * Hands out seeds from one mutex-guarded state, on which the shared generator draws too. After
 * SetSeed, NextSeed walks a repeatable sequence; otherwise it asks std::random_device. SetSeed and
 * Unseed both raise the generation count, but only SetSeed reseeds the shared generator.
 */
#include "engine/Random.h"

#include <mutex>

namespace engine {

namespace {
std::mutex gMutex;
bool gSeeded = false;
std::uint64_t gState = 0;
std::uint64_t gGeneration = 0;

std::uint64_t SplitMix(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

namespace RandomSource {
void SetSeed(std::uint64_t seed) {
    GlobalRng();  // exists before the seed is set, so its creation takes no seed of the run
    {
        std::lock_guard lock(gMutex);
        gSeeded = true;
        gState = seed;
        ++gGeneration;
    }
    // Runs after the lock is released, since NextSeed takes the same mutex, which is not
    // recursive.
    GlobalRng().Reseed(NextSeed());
}
void Unseed() {
    std::lock_guard lock(gMutex);
    gSeeded = false;
    ++gGeneration;
}
std::uint64_t Generation() {
    std::lock_guard lock(gMutex);
    return gGeneration;
}
bool IsSeeded() {
    std::lock_guard lock(gMutex);
    return gSeeded;
}
std::uint64_t NextSeed() {
    std::lock_guard lock(gMutex);
    if (gSeeded) return SplitMix(gState);
    static std::random_device rd;
    return (std::uint64_t(rd()) << 32) ^ rd();
}
}  // namespace RandomSource

Rng& GlobalRng() {
    static Rng rng;
    return rng;
}

}  // namespace engine
