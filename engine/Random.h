#pragma once
#include <cstdint>
#include <random>

namespace engine {

/// One seed source for every random generator of the run: seeded (--seed)
/// runs repeat exactly, unseeded runs differ.
namespace RandomSource {
void SetSeed(std::uint64_t seed);
void Unseed();
bool IsSeeded();
/// A fresh seed for a new generator.
std::uint64_t NextSeed();
/// Counts SetSeed and Unseed calls: a generator that lives longer than a run
/// (a static one) draws its seed again when this changes.
std::uint64_t Generation();
}  // namespace RandomSource

/// A random generator seeded from RandomSource (or explicitly).
class Rng {
public:
    Rng() : gen_(RandomSource::NextSeed()) {}
    explicit Rng(std::uint64_t seed) : gen_(seed) {}
    void Reseed(std::uint64_t seed) { gen_.seed(seed); }
    /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
    }
    /// Float in [min, max].
    float Range(float min, float max) { return min + (max - min) * Value(); }
    /// Float in [0, 1].
    float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen_); }
    std::mt19937_64& generator() { return gen_; }

private:
    std::mt19937_64 gen_;
};

/// The engine-wide generator, reseeded whenever RandomSource is seeded.
Rng& GlobalRng();

}  // namespace engine
