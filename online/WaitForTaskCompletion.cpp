/*
 * Ends a routine's wait once its task has completed; a null task counts as completed at once, and
 * a null manager just skips the new cancellation source.
 */
#include "online/WaitForTaskCompletion.h"

#include "online/FirebaseManager.h"
#include "services/CloudTask.h"

namespace Tolvar {

WaitForTaskCompletion::WaitForTaskCompletion(FirebaseManager* manager, std::shared_ptr<CloudTaskBase> awaited)
    : task(std::move(awaited)), firebaseManager(manager) {}

bool WaitForTaskCompletion::keepWaiting() {
    if (task && !task->IsCompleted()) return true;
    if (auto* m = firebaseManager.get()) m->cancellationTokenSource = std::make_shared<CancellationTokenSource>();
    return false;
}

}  // namespace Tolvar
