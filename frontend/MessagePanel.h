#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/AudioStorage.h"

namespace engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace engine

/// The one message popup of a scene: a line of text, optionally with the
/// ball-bag picture and a "+N" count. Callers set the message, then show the
/// popup's object; its close control hides it. No queue: a later message
/// replaces the earlier one.
class MessagePanel : public engine::Component {
public:
    engine::Ref<engine::Text> messageText;
    /// "+N" beside the bag picture.
    engine::Ref<engine::Text> ballText;
    /// The bag picture with ballText.
    engine::Ref<engine::GameObject> ballBag;
    engine::Ref<engine::AudioSource> buttonSoundSource;
    AudioStorage buttonAudioClip;

    /// Text only: hides the bag picture.
    void SetMessage(const std::string& message);
    /// The bag picture shown iff isBallBag; the count is set either way.
    void SetMessage(const std::string& message, bool isBallBag, int totalBall);
    /// The close control's click (only while sound is on).
    void PlayButtonSound();
};
