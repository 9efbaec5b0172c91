#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
struct AsyncOperation;
class UIImage;
}  // namespace engine

/// The controller of "Loading": loads the scene named in
/// GameConstants::NextScene in the background and switches to it once it is
/// fully loaded. Its bar shows the load's progress.
class LoadingScreen : public engine::Component {
public:
    /// The progress bar's fill (optional scene data).
    engine::UIImage* progressBar = nullptr;

    engine::Routine LoadScene();

private:
    void Start() override;
    void Update() override;

    std::shared_ptr<engine::AsyncOperation> load;
};
