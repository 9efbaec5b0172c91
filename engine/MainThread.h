#pragma once
#include <functional>

namespace engine {

/// Work posted by other threads (network, advertising) to run on the main
/// thread. The frame drains the queue once, after tweens.
namespace MainThread {
/// Thread-safe.
void Post(std::function<void()> fn);
/// Runs everything posted so far (main thread only).
void Drain();
std::size_t Pending();
void Clear();
}  // namespace MainThread

}  // namespace engine
