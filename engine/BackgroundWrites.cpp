// The writer thread behind Platform::WriteFileAtomicallyInBackground.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine::Platform {

namespace {

struct Write {
    std::string path;
    std::string bytes;
    std::function<void(const std::string&)> onFailure;
};

/// One thread, started with the first write and joined at process exit after
/// the queue has run dry, so no queued write is lost by a normal exit.
class Writer {
public:
    ~Writer() {
        {
            // The flag changes under the mutex, so the thread cannot test its wait condition, miss
            // the notify and then sleep forever while join waits.
            std::unique_lock lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Queue(Write w) {
        {
            std::unique_lock lock(mutex_);
            queue_.push_back(std::move(w));
            ++queued_;
            // Started while the mutex is held, so two first callers cannot both create the thread;
            // Run blocks on its own lock until this scope ends.
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_all();
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        // A snapshot, so writes queued later do not prolong the wait: with queued_ at 5 and
        // finished_ at 3, it returns once two more are done. Counting suffices because one thread
        // takes the queue in order.
        const std::uint64_t target = queued_;
        done_.wait(lock, [&] { return finished_ >= target; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to write
            Write w = std::move(queue_.front());
            queue_.pop_front();
            // The disk work runs unlocked, so Queue stays quick during a slow write.
            lock.unlock();
            std::string error;
            if (!WriteFileAtomically(w.path, w.bytes, error)) {
                // Runs on the writer thread before the write counts as finished. A callback may
                // queue another write, but must not call WaitForPendingWrites, which would wait
                // for this very write.
                if (w.onFailure) w.onFailure(error);
                else Log::Error(error);
            }
            lock.lock();
            ++finished_;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Write> queue_;
    std::uint64_t queued_ = 0, finished_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

}  // namespace

void WriteFileAtomicallyInBackground(const std::string& path, std::string bytes,
                                     std::function<void(const std::string& error)> onFailure) {
    TheWriter().Queue({path, std::move(bytes), std::move(onFailure)});
}

void WaitForPendingWrites() { TheWriter().Wait(); }

}  // namespace engine::Platform
