// Jobs run side by side: each once, at the same time as the others, with the
// progress reported on the calling thread up to the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/Workers.h"

namespace {

TEST(RunSideBySide, RunsEveryJobOnceAndReportsProgressUpToTheWholeOnTheCallingThread) {
    for (int count : {0, 1, 7, 40}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count) + 0);
        std::vector<std::function<void()>> jobs;
        for (int i = 0; i < count; ++i) jobs.push_back([&runs, i] { runs[std::size_t(i)]++; });
        std::vector<int> seen;
        bool onCaller = true;
        const auto caller = std::this_thread::get_id();
        engine::RunSideBySide(jobs, [&](int done, int total) {
            EXPECT_EQ(total, count);
            seen.push_back(done);
            onCaller = onCaller && std::this_thread::get_id() == caller;
        });
        for (int i = 0; i < count; ++i) EXPECT_EQ(runs[std::size_t(i)].load(), 1) << "job " << i << " of " << count;
        ASSERT_FALSE(seen.empty()) << count;
        EXPECT_EQ(seen.back(), count);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_TRUE(onCaller);
    }
}

TEST(RunSideBySide, JobsRunAtTheSameTime) {
    // Each job waits until both have started: one after the other, the first
    // would wait in vain.
    std::atomic<int> started{0};
    std::atomic<bool> metOther[2] = {false, false};
    auto job = [&](int i) {
        return [&, i] {
            started++;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (started.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            metOther[i] = started.load() == 2;
        };
    };
    engine::RunSideBySide({job(0), job(1)});
    EXPECT_TRUE(metOther[0]);
    EXPECT_TRUE(metOther[1]);
}

}  // namespace
