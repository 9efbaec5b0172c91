#pragma once
#include "scenes/ScreenKit.h"

class MessagePanel;
class StartScreen;

/// The start menu's reward panels (streak rewards, daily gift, milestones)
/// and their open buttons with red dots. Each Build*Panel makes its panel
/// hidden under `canvas` and returns its object; each Build*Button puts the
/// open button and its red dot into `slot`. With a menu, the controls click
/// and the panels join the menu's back-key list.
namespace retention {

engine::GameObject* BuildRewardPanel(kit::Node canvas, MessagePanel* popup, StartScreen* menu = nullptr);
void BuildRewardButton(kit::Node slot, engine::GameObject* panel, StartScreen* menu = nullptr);

engine::GameObject* BuildDailyGiftPanel(kit::Node canvas, MessagePanel* popup, StartScreen* menu = nullptr);
void BuildDailyGiftButton(kit::Node slot, engine::GameObject* panel, StartScreen* menu = nullptr);

/// `claimAddress`: where claims go.
engine::GameObject* BuildMileStonePanel(kit::Node canvas, const std::string& claimAddress,
                                        StartScreen* menu = nullptr);
/// Returns the red dot (shown once the running total reaches 25000).
engine::GameObject* BuildMileStoneButton(kit::Node slot, engine::GameObject* panel, StartScreen* menu = nullptr);

/// The message popup the reward or daily gift panel confirms with (it is
/// built after the panels, so it lies above them).
void UsePopup(engine::GameObject* panel, MessagePanel* popup);

}  // namespace retention
