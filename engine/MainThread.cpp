/*
 * Hands callables from any thread to whichever thread calls Drain, in the order they were posted.
 */
#include "engine/MainThread.h"

#include <mutex>
#include <vector>

namespace engine::MainThread {

namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gQueue;
}  // namespace

void Post(std::function<void()> fn) {
    std::lock_guard lock(gMutex);
    gQueue.push_back(std::move(fn));
}

void Drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(gMutex);
        // Running the batch outside the lock lets a callable call Post without deadlock; what it
        // posts waits for the next Drain.
        work.swap(gQueue);
    }
    for (auto& fn : work)
        if (fn) fn();
}

std::size_t Pending() {
    std::lock_guard lock(gMutex);
    return gQueue.size();
}

void Clear() {
    std::lock_guard lock(gMutex);
    gQueue.clear();
}

}  // namespace engine::MainThread
