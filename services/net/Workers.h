#pragma once
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

/// The threads of a networked service: each call runs on a thread of its
/// own (a transfer mostly waits on the network); finished threads are joined
/// as new ones start, and the rest when the service goes.
namespace net {

class Workers {
public:
    Workers() = default;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() { JoinAll(); }

    void Run(std::function<void()> work) {
        std::lock_guard lock(mutex);
        Prune();
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads.push_back({std::thread([work = std::move(work), done] {
                               work();
                               done->store(true);
                           }),
                           done});
    }

    void JoinAll() {
        std::list<Entry> all;
        {
            std::lock_guard lock(mutex);
            all.swap(threads);
        }
        for (auto& e : all)
            if (e.thread.joinable()) e.thread.join();
    }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void Prune() {
        for (auto it = threads.begin(); it != threads.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex mutex;
    std::list<Entry> threads;
};

}  // namespace net
