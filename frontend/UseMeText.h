#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class RectTransform;
}

/// A hint that draws the eye while shown: its text and picture blink red and
/// the picture bobs up and down, all endlessly; hiding it stops them.
class UseMeText : public engine::Component {
public:
    /// The hint's picture (blinks and bobs).
    engine::Ref<engine::RectTransform> rectTransform;
    /// The hint's text (blinks).
    engine::Ref<engine::RectTransform> textTransform;

    void OnEnable() override;
    void OnDisable() override;
};
