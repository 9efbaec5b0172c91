#pragma once
#include <memory>

#include "engine/Object.h"

class CloudTaskBase;

namespace Tolvar {

class FirebaseManager;

/// What a routine awaits to wait for a cloud task: asked once per frame,
/// it keeps waiting while the task runs; once the task has completed (in any
/// way) it gives the controller a fresh cancellation source and lets the
/// routine go on. It never blocks.
class WaitForTaskCompletion {
public:
    std::shared_ptr<CloudTaskBase> task;
    engine::Ref<FirebaseManager> firebaseManager;

    WaitForTaskCompletion(FirebaseManager* manager, std::shared_ptr<CloudTaskBase> awaited);
    bool keepWaiting();
};

}  // namespace Tolvar
