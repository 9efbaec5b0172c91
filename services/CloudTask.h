#pragma once
#include <atomic>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

/// The asynchronous tasks of the online services (sign-in, cloud sign-in,
/// dependency check, storage transfers, picture requests) and their
/// cancellation.
///
/// Threads: a service may complete a task on any thread (a worker, a network
/// thread) or at once, on the calling thread. The game never reads a task
/// before IsCompleted() is true, and reads it on the main thread only:
/// either by polling once per frame (Tolvar::WaitForTaskCompletion), or
/// through OnCompleted, whose handler is always posted to the main-thread
/// dispatcher (engine::MainThread) and so runs inside a frame, never on the
/// service's thread and never inside the call that registered it.

/// Why a task failed. Every failure has one kind; the message says more.
enum class CloudError {
    None,          ///< not failed
    Conflict,      ///< a conditional upload found another version (HTTP 412)
    Unauthorised,  ///< the identity token was missing, refused or expired (HTTP 401/403)
    NotFound,      ///< the object or the address does not exist (HTTP 404)
    Transport,     ///< no connection, TLS failure, connection dropped, truncated body
    Timeout,       ///< no complete answer in time
    BadResponse,   ///< an answer that is not what the protocol promises (5xx, bad token, bad JSON)
    TooLarge,      ///< the body passed the caller's size bound
    Unavailable,   ///< the service is not set up on this machine (missing setting, no browser)
};

/// A lower-case name of the kind, for log lines ("conflict", "unauthorised").
const char* CloudErrorName(CloudError kind);

enum class TaskStatus { Running, Succeeded, Failed, Cancelled };

/// What went wrong. `inner` holds the messages of underlying failures, each
/// of which gets its own log line.
struct CloudFailure {
    CloudError kind = CloudError::None;
    std::string message;
    std::vector<std::string> inner;
};

// --- Cancellation ---

/// A shared flag that a service checks while it works. Copies share it.
class CancellationToken {
public:
    CancellationToken() = default;
    /// Thread-safe.
    bool IsCancellationRequested() const { return flag_ && flag_->load(std::memory_order_acquire); }

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<std::atomic<bool>> flag_;
};

/// Owns a cancellation flag and hands out tokens for it.
class CancellationTokenSource {
public:
    CancellationTokenSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    CancellationToken Token() const { return CancellationToken(flag_); }
    /// Thread-safe; a service that sees it ends its task as Cancelled.
    void Cancel() { flag_->store(true, std::memory_order_release); }
    bool IsCancellationRequested() const { return flag_->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// --- Tasks ---

/// The part of a task that does not depend on its result: completion and
/// failure. Shared (std::shared_ptr) between the service and the game.
class CloudTaskBase {
public:
    virtual ~CloudTaskBase() = default;

    /// Thread-safe. True once the task succeeded, failed or was cancelled;
    /// everything below may be read from then on.
    bool IsCompleted() const { return completed_.load(std::memory_order_acquire); }
    TaskStatus Status() const { return IsCompleted() ? status_ : TaskStatus::Running; }
    bool IsFaulted() const { return Status() == TaskStatus::Failed; }
    bool IsCanceled() const { return Status() == TaskStatus::Cancelled; }
    bool Succeeded() const { return Status() == TaskStatus::Succeeded; }
    /// The failure of a failed task; for a cancelled one, kind None and any
    /// message the service gave.
    const CloudFailure& Failure() const { return failure_; }

    /// Runs `handler` on the main thread after the task completed: posted to
    /// engine::MainThread at completion, or at once (posted, not called) when
    /// the task already completed. Handlers run in the order registered.
    void OnCompleted(std::function<void()> handler);

    // --- For services ---

    /// Ends the task as failed. Only the first completion counts; false when
    /// the task had already completed. Any thread.
    bool SetFailed(CloudFailure failure);
    bool SetFailed(CloudError kind, std::string message) { return SetFailed(CloudFailure{kind, std::move(message), {}}); }
    /// Ends the task as cancelled. Any thread.
    bool SetCancelled(std::string message = {});

protected:
    /// Claims the right to complete; the caller then fills in the outcome and
    /// calls Publish.
    bool Claim() { return !claimed_.exchange(true, std::memory_order_acq_rel); }
    void Publish(TaskStatus status);

    TaskStatus status_ = TaskStatus::Running;
    CloudFailure failure_;

private:
    std::atomic<bool> claimed_{false};
    std::atomic<bool> completed_{false};
    std::mutex handlersMutex_;
    std::vector<std::function<void()>> handlers_;
};

/// A task with a result of type T, valid once it succeeded.
template <class T>
class CloudTask : public CloudTaskBase {
public:
    /// The result; only after Succeeded().
    const T& Result() const {
        assert(Succeeded() && "Read a task's result only after it succeeded");
        return result_;
    }
    /// Ends the task with its result. Any thread; false when already completed.
    bool SetResult(T value) {
        if (!Claim()) return false;
        result_ = std::move(value);
        Publish(TaskStatus::Succeeded);
        return true;
    }

private:
    T result_{};
};

template <class T>
using CloudTaskPtr = std::shared_ptr<CloudTask<T>>;

template <class T>
CloudTaskPtr<T> NewCloudTask() {
    return std::make_shared<CloudTask<T>>();
}
