#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Button;
class GameObject;
class Slider;
class Text;
}  // namespace engine

/// The milestones panel of the start menu: the running total score, how far
/// it is to the next milestone, and from 25000 on a prize claimed by an
/// e-mail that the player sends from the mail app (nothing is sent by the
/// game). Its texts are set on its first frame, once per visit of the menu.
class MileStonePanel : public engine::Component {
public:
    engine::Ref<engine::Text> highScoreText;
    engine::Ref<engine::Text> percentageText;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Button> claimButton;
    /// Visible exactly while claimButton is interactable.
    engine::Ref<engine::GameObject> redIxon;
    /// The claimed marker.
    engine::Ref<engine::GameObject> claim;
    /// The help popup.
    engine::Ref<engine::GameObject> messagePanel;
    /// Where claims go (the deployment setting MilestoneClaimAddress).
    std::string claimAddress;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    /// The claim button: opens the claim e-mail and records the claim.
    void SendEmail();
    void OnHelpButtonClicked();

    /// Form-encodes `text` (UTF-8 bytes; letters, digits and "-_.*" stay, a
    /// blank is "+", every other byte "%XX"), then writes every "+" as "%20".
    static std::string MyEscapeURL(const std::string& text);
    /// The claim link for a total and a player's name.
    static std::string ClaimLink(const std::string& address, int total, const std::string& name);
    /// The panel's texts for a total: what percentageText shows.
    static std::string PercentageFor(int total);
};

/// The milestones' red dot: shown once the running total reaches 25000.
class MileStoneRedimage : public engine::Component {
public:
    void OnEnable() override;
    void Check();
};
