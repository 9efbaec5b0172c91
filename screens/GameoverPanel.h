#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Texture.h"
#include "game/AudioStorage.h"
#include "game/GameData.h"

class MessagePanel;
namespace engine {
class AudioSource;
class Button;
class RectTransform;
class Text;
}  // namespace engine

/// Controller of the "Gameover" scene: shows the score and the bag, adds the
/// game to the running totals (and the cloud registry) when online, shows an
/// interstitial on every second game over, and offers play again, play on
/// with 10 bag balls, play on after a rewarded video, and home. A continue
/// only sets the flags in GameConstants; the next game acts on them.
class GameoverPanel : public engine::Component {
public:
    /// The first live panel; a later one does not replace it.
    static inline engine::Ref<GameoverPanel> Instance;

    /// Street pictures, indexed by GameConstants::CurrentBg; shown on the
    /// UIImage of the panel's own object.
    std::vector<engine::SpritePtr> bgs;
    engine::Ref<MessagePanel> messagePanel;
    engine::Ref<engine::Text> ScoreText;
    engine::Ref<engine::Text> stockBallBagText;
    /// A ball picture that flies into place when the panel is shown.
    engine::Ref<engine::RectTransform> ballImage;
    /// Reveals (or hides again) the two ways to continue.
    engine::Ref<engine::Button> playonButton;
    engine::Ref<engine::Button> playonVideoButton;
    engine::Ref<engine::Button> ballBagButton;
    engine::Ref<engine::AudioSource> buttonSoundSource;
    AudioStorage buttonAudioClip;
    /// The soft sting played as the screen opens (when sound is on); then
    /// the screen is quiet: no music plays on it.
    engine::Ref<engine::AudioSource> stingSource;
    AudioStorage stingAudio;
    /// The bag record, loaded on creation, saved when the panel is disabled.
    GameData gameData;

    void LoadGameData();
    void PlayButtonSound();
    void OnPlayAgainButtonClicked();
    void OnPlayOnButtonClicked();
    void OnBallBagButtonClicked();
    void OnHomeButtonClicked();
    void OnRewardedVideoButtonClicked();

    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void ShowGameover();
};
