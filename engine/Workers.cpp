/*
 * Workers draw job indices from a shared atomic counter while the calling thread waits for
 * finished counts, reports them and joins every worker before the captured locals go away.
 */
#include "engine/Workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

void RunSideBySide(const std::vector<std::function<void()>>& jobs,
                   const std::function<void(int done, int total)>& progress) {
    const int total = int(jobs.size());
    // At least two: the jobs are mostly long, and one thread would be no gain.
    const int threads = std::min(total, std::max(2, int(std::thread::hardware_concurrency())));
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i; (i = next++) < total;) {
                jobs[std::size_t(i)]();
                std::lock_guard lock(mutex);
                ++done;
                finished.notify_one();
            }
        });
    {
        std::unique_lock lock(mutex);
        // Starting at -1 lets the first wait pass with done at 0, so progress is called even for
        // an empty list.
        for (int reported = -1; reported < total;) {
            finished.wait(lock, [&] { return done > reported; });
            reported = done;
            if (progress) {
                // Unlocked so workers can go on counting; jobs finishing meanwhile merge into one
                // report.
                lock.unlock();
                progress(reported, total);
                lock.lock();
            }
        }
    }
    for (std::thread& w : workers) w.join();
}

}  // namespace engine
