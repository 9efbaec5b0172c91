/*
 * Completes cloud tasks and hands their handlers to the main thread. A setter first claims the
 * task, so a later outcome is refused with false, then stores its result and calls Publish.
 * Handlers registered before completion wait in `handlers_`; later ones are posted at once, so
 * neither kind runs inside the call that registers or completes.
 */
#include "services/CloudTask.h"

#include "engine/MainThread.h"

const char* CloudErrorName(CloudError kind) {
    switch (kind) {
        case CloudError::None: return "none";
        case CloudError::Conflict: return "conflict";
        case CloudError::Unauthorised: return "unauthorised";
        case CloudError::NotFound: return "not found";
        case CloudError::Transport: return "transport";
        case CloudError::Timeout: return "timeout";
        case CloudError::BadResponse: return "bad response";
        case CloudError::TooLarge: return "too large";
        case CloudError::Unavailable: return "unavailable";
    }
    return "unknown";
}

void CloudTaskBase::OnCompleted(std::function<void()> handler) {
    if (!handler) return;
    {
        std::lock_guard lock(handlersMutex_);
        if (!IsCompleted()) {
            handlers_.push_back(std::move(handler));
            return;
        }
    }
    engine::MainThread::Post(std::move(handler));
}

bool CloudTaskBase::SetFailed(CloudFailure failure) {
    if (!Claim()) return false;
    // A failed task always carries an error kind: None becomes BadResponse.
    if (failure.kind == CloudError::None) failure.kind = CloudError::BadResponse;
    failure_ = std::move(failure);
    Publish(TaskStatus::Failed);
    return true;
}

bool CloudTaskBase::SetCancelled(std::string message) {
    if (!Claim()) return false;
    // Cancelling is not an error, so the kind stays None and only the status tells it from
    // success.
    failure_ = CloudFailure{CloudError::None, std::move(message), {}};
    Publish(TaskStatus::Cancelled);
    return true;
}

void CloudTaskBase::Publish(TaskStatus status) {
    std::vector<std::function<void()>> handlers;
    {
        // Completed under the lock, so that a handler registered at the same
        // moment is either taken here or posted by OnCompleted, never lost.
        std::lock_guard lock(handlersMutex_);
        status_ = status;
        // The release store comes after the result and status are written, so a thread that reads
        // true with acquire order sees both.
        completed_.store(true, std::memory_order_release);
        handlers.swap(handlers_);
    }
    for (auto& h : handlers) engine::MainThread::Post(std::move(h));
}
