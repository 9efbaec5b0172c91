// The online services' tasks: one completion, main-thread handlers, and the
// storage references' paths.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/MainThread.h"
#include "services/CloudService.h"
#include "services/CloudTask.h"

namespace {

// Checks the parts the online services are built from, with no server or scene: tasks,
// cancellation tokens and storage references. A task takes one outcome, from whichever thread
// comes first, and its handlers wait in the engine's main-thread queue until that is drained. The
// queue is shared between tests, so the fixture clears it before and after each one; otherwise a
// leftover handler could run later and touch locals that no longer exist.
struct MainThreadQueue : ::testing::Test {
    void SetUp() override { engine::MainThread::Clear(); }
    void TearDown() override { engine::MainThread::Clear(); }
};

using CloudTaskTest = MainThreadQueue;

// Each setter returns whether it was the one that completed the task. A late call returns false
// and leaves the status, the result and the failure as they were.
TEST_F(CloudTaskTest, OnlyTheFirstCompletionCounts) {
    auto task = NewCloudTask<int>();
    EXPECT_FALSE(task->IsCompleted());
    EXPECT_EQ(task->Status(), TaskStatus::Running);
    EXPECT_TRUE(task->SetResult(7));
    EXPECT_FALSE(task->SetFailed(CloudError::Transport, "late"));
    EXPECT_FALSE(task->SetCancelled());
    EXPECT_FALSE(task->SetResult(8));
    EXPECT_TRUE(task->Succeeded());
    EXPECT_EQ(task->Result(), 7);
    EXPECT_EQ(task->Failure().kind, CloudError::None);

    auto failed = NewCloudTask<int>();
    EXPECT_TRUE(failed->SetFailed({CloudError::Conflict, "changed", {"inner one"}}));
    EXPECT_TRUE(failed->IsFaulted());
    EXPECT_EQ(failed->Failure().kind, CloudError::Conflict);
    EXPECT_EQ(failed->Failure().inner, std::vector<std::string>{"inner one"});

    auto cancelled = NewCloudTask<int>();
    EXPECT_TRUE(cancelled->SetCancelled("stop"));
    EXPECT_TRUE(cancelled->IsCanceled());
    EXPECT_EQ(cancelled->Failure().message, "stop");
}

TEST_F(CloudTaskTest, HandlersRunOnlyWhenTheMainThreadDrains) {
    // Registered before and after completion, completed on another thread:
    // every handler waits for the drain, in the order registered, and runs
    // on the draining thread.
    auto task = NewCloudTask<std::string>();
    std::vector<std::string> seen;
    std::thread::id mainId = std::this_thread::get_id();
    bool allOnMain = true;
    task->OnCompleted([&] {
        seen.push_back("before:" + task->Result());
        allOnMain = allOnMain && std::this_thread::get_id() == mainId;
    });
    // The worker holds its own copy of the task pointer. It is joined before the check, so the
    // result is certainly set and only the drain is still to come.
    std::thread worker([task] { task->SetResult("done"); });
    worker.join();
    EXPECT_TRUE(seen.empty());
    // The task is already complete here, yet the handler is queued like the first one and not run
    // on the spot.
    task->OnCompleted([&] {
        seen.push_back("after");
        allOnMain = allOnMain && std::this_thread::get_id() == mainId;
    });
    EXPECT_TRUE(seen.empty());
    engine::MainThread::Drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"before:done", "after"}));
    EXPECT_TRUE(allOnMain);
}

// The handler is registered while the eight threads are still racing, so it may come before or
// after the completion. Repeating the race 50 times gives both orders a chance, and each must run
// it exactly once.
TEST_F(CloudTaskTest, ManyThreadsRacingToCompleteGiveOneOutcomeAndEveryHandlerOnce) {
    for (int round = 0; round < 50; ++round) {
        auto task = NewCloudTask<int>();
        // A plain int is enough, since the handler runs only in Drain on this thread.
        int handled = 0;
        std::vector<std::thread> threads;
        // Each thread writes only its own slot, and the slots are read after the joins, so no lock
        // is needed.
        int wins[8] = {};
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([task, i, &wins] { wins[i] = task->SetResult(i) ? 1 : 0; });
        task->OnCompleted([&] { ++handled; });
        // All threads must be finished before the drain, or the handler might not be queued yet.
        for (auto& t : threads) t.join();
        engine::MainThread::Drain();
        int total = 0;
        for (int w : wins) total += w;
        ASSERT_EQ(total, 1);
        ASSERT_EQ(handled, 1);
    }
}

TEST(CancellationTest, TokensShareTheSourceFlag) {
    CancellationTokenSource source;
    CancellationToken token = source.Token();
    CancellationToken copy = token;
    EXPECT_FALSE(copy.IsCancellationRequested());
    source.Cancel();
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_TRUE(copy.IsCancellationRequested());
    // A default token has no source to cancel it, so it reports false.
    EXPECT_FALSE(CancellationToken().IsCancellationRequested());
    EXPECT_FALSE(CancellationTokenSource().Token().IsCancellationRequested());
}

TEST(StorageReferenceTest, ChildPathAndName) {
    struct Case {
        std::string bucket, child, url, path, name;
    };
    const Case cases[] = {
        {"local://bucket/users", "users.txt", "local://bucket/users/users.txt", "/users/users.txt", "users.txt"},
        {"local://bucket/users/", "users.txt", "local://bucket/users/users.txt", "/users/users.txt", "users.txt"},
        {"https://store.example.org/game/users", "/users.txt", "https://store.example.org/game/users/users.txt",
         "/game/users/users.txt", "users.txt"},
        {"local://bucket", "users.txt", "local://bucket/users.txt", "/users.txt", "users.txt"},
    };
    for (const Case& c : cases) {
        StorageReference ref = StorageReference{c.bucket}.Child(c.child);
        EXPECT_EQ(ref.url, c.url) << c.bucket;
        EXPECT_EQ(ref.Path(), c.path) << c.bucket;
        EXPECT_EQ(ref.Name(), c.name) << c.bucket;
    }
    // With nothing after the bucket's name the path is the root, not an empty string.
    EXPECT_EQ(StorageReference{"local://bucket"}.Path(), "/");
}

}  // namespace
