// The streak rewards, daily gift and milestone panels of the start menu, with
// the buttons that open them. Canvas units, y up in anchored positions.
#include "scenes/StartRetention.h"

#include <string>

#include "art/Hud.h"
#include "art/Retention.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Slider.h"
#include "frontend/DailyGiftPanel.h"
#include "frontend/MessagePanel.h"
#include "frontend/MileStonePanel.h"
#include "frontend/RewardPanel.h"
#include "frontend/StartScreen.h"

namespace retention {
namespace {

using engine::Color;
using kit::At;
using kit::Centre;
using kit::Node;
namespace hud = art::hud;
using hud::ButtonColor;
using hud::Icon;

// Shared by all three panels through Frame; the rule under the title takes its width from it, 920
// - 160 = 760.
constexpr kit::Vec2 kPanelSize{920, 1180};
/// A side button of the menu, filling its slot.
constexpr kit::Vec2 kSlotButton{150, 150};
/// The milestone slider's range: the last milestone.
constexpr float kSliderMax = 100000;

/// The menu's red dot at the top-right corner of a button or a line.
Node RedDot(Node parent, const std::string& name, float size = 64) {
    // The inset grows with the dot: a size of 64 moves it 22.4 units in from the corner, 56 moves
    // it 19.6.
    Node dot = parent.Element(name, At(kit::TopRight, {-size * 0.35f, -size * 0.35f}, {size, size}));
    dot.Show(kit::Sprite(hud::RedDot(size, kit::Scale()), "redDot"));
    return dot;
}

/// A control that clicks (with a menu), then runs `then`.
std::function<void()> Clicks(StartScreen* menu, std::function<void()> then) {
    // The menu may be null or already gone when the press comes. Then only the sound is left out;
    // the action itself still runs.
    engine::Ref<StartScreen> keep = menu;
    return [keep, then = std::move(then)] {
        if (auto* m = keep.get()) m->PlayButtonSound();
        then();
    };
}

std::function<void()> Shows(engine::GameObject* target, bool shown) {
    // Held as a Ref, so a press after the target was destroyed does nothing. The wanted state is
    // fixed when the handler is made: a button either opens or closes, it does not toggle.
    engine::Ref<engine::GameObject> keep = target;
    return [keep, shown] {
        if (auto* t = keep.get()) t->SetActive(shown);
    };
}

/// A menu panel's frame with its rule under the title; the panel joins the
/// menu's back-key list.
kit::PanelFrame Frame(Node canvas, StartScreen* menu, const std::string& name, const std::string& title) {
    kit::PanelFrame f = kit::Panel(canvas, {.name = name, .title = title, .size = kPanelSize, .pos = {0, 0},
                                            .card = kit::CardFrame(0.96f, 56)});
    f.card.Frame(name + "Rule", At(kit::Top, {0, -216}, {kPanelSize.x - 160, 6}), {Color{1, 1, 1, 0.2f}});
    // Frame is the first call of each panel builder, so a panel enters the list ahead of the
    // popups that Inner adds for it. Without a menu nothing is listed.
    if (menu) menu->panels.emplace_back(f.root.object());
    return f;
}

/// A popup over a panel's card (the double-reward question, the help): it
/// closes before its panel on the back key.
Node Inner(Node card, StartScreen* menu, const std::string& name) {
    // A child of the card, so it disappears together with its panel, yet keeps its own active
    // state and must be hidden separately.
    Node veil = card.Veil(name, Color::Hex(0x0f1a30, 0.7f));
    if (menu) menu->panels.emplace_back(veil.object());
    return veil;
}

/// The panel's close control, top right on the card.
engine::GameObject* CloseButton(Node card, StartScreen* menu, const std::string& name, engine::GameObject* closes) {
    // The object is returned for panels that need to keep their close control; the daily gift
    // panel does, the other two ignore it.
    return card
        .Button(name, At(kit::TopRight, {-30, -30}, {150, 150}), kit::RoundButton(ButtonColor::Red, Icon::Close),
                Clicks(menu, Shows(closes, false)))
        ->gameObject();
}

}  // namespace

// --- Streak rewards ---

engine::GameObject* BuildRewardPanel(Node canvas, MessagePanel* popup, StartScreen* menu) {
    // The component goes on the root, which is what gets shown and hidden, and the visible parts
    // go on the card. The popup given here can be replaced later through UsePopup.
    auto [root, card] = Frame(canvas, menu, "reward", "Daily Streak");
    auto* panel = root.Add<RewardPanel>();
    panel->messagePanel = popup;
    card.Label("rewardInfo", At(kit::Top, {0, -300}, {820, 130}),
               "Come back every day! Day 5: 25 balls, or wait for day 7: 50.", {.size = 42, .wrap = true});

    // Seven day cells in rows of four; days 6 and 7 only for the double reward.
    Node grid = card.Element("gridLayout", At(kit::Top, {0, -630}, {800, 460}));
    // Four cells of 180 with three gaps of 26 take 798 of the 800 units of width, and two rows of
    // 210 with a gap of 30 take 450 of the 460 in height. Larger cells need a larger grid element.
    auto* layout = grid.Add<engine::GridLayoutGroup>();
    layout->cellSize = {180, 210};
    layout->spacing = {26, 30};
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 4;
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    panel->gridLayout = grid.rect();
    // Cells are made in day order, and ballImages gets one entry per pass, so the ball of a day is
    // at index day - 1: day 5 is ballImages[4]. Skipping or reordering a day would shift that
    // mapping.
    for (int day = 1; day <= 7; ++day) {
        const std::string n = std::to_string(day);
        const bool rewardDay = day == 5 || day == 7;
        // The position is only a starting value, as the grid layout places the cell.
        Node cell = grid.Element("day" + n, At(Centre, {0, 0}, {180, 210}));
        cell.Backdrop(kit::Sprite(art::retention::DayCell(180, 210, rewardDay, kit::Scale()), "dayCell" + n));
        cell.Label("day" + n + "Text", At(kit::Top, {0, -34}, {170, 56}), "Day " + n,
                   {.size = 38, .color = rewardDay ? hud::Gold() : Color::White()});
        engine::UIImage* ball = cell.Picture("ballImage" + n, At(Centre, {0, -18}, {104, 104}),
                                             kit::Sprite(art::retention::DayBall(104, kit::Scale()), "dayBall"));
        panel->ballImages.emplace_back(ball->gameObject());
        if (rewardDay)
            cell.Label("day" + n + "Amount", At(kit::Bottom, {0, 26}, {170, 44}), day == 5 ? "+25" : "+50",
                       {.size = 34, .color = hud::Gold()});
        if (day == 6) panel->day6 = cell.object();
        if (day == 7) panel->day7 = cell.object();
    }
    // Switched off before SetLayout, so the first arrangement already finds days 6 and 7 inactive.
    if (auto* d = panel->day6.get()) d->SetActive(false);
    if (auto* d = panel->day7.get()) d->SetActive(false);
    layout->SetLayout();
    // The balls start hidden on every day. This hides just the picture, so the cell with its day
    // name and amount stays visible.
    for (auto& mark : panel->ballImages) mark->SetActive(false);

    panel->collectButton = card.Button("collectButton", At(kit::Bottom, {-200, 150}, {360, 150}),
                                       kit::RectButton(ButtonColor::Green, Icon::Gift, "Collect"),
                                       Clicks(menu, kit::Call(panel, &RewardPanel::OnCollectButtonClicked)));
    // Collecting starts locked and without its red dot, so a press cannot reach
    // OnCollectButtonClicked until the button is made interactable.
    panel->collectButton->interactable = false;
    // A child of the button, so the dot moves and hides with it.
    panel->redButton = RedDot(Node(panel->collectButton->gameObject()), "redButton").object();
    panel->redButton->SetActive(false);
    // The handler is empty for now because the question it opens does not exist yet; the real one
    // is added below, once confirm is built.
    panel->claim2xButton = card.Button("claim2xButton", At(kit::Bottom, {200, 150}, {360, 150}),
                                       kit::RectButton(ButtonColor::Gold, Icon::Star, "2x"), [] {});

    // Built before the question, which then covers it.
    CloseButton(card, menu, "closeButton", root.object());

    // The double-reward question over the card; its no only closes it.
    Node confirm = Inner(card, menu, "claim2xPanel");
    Node box = confirm.Frame("claim2xCard", At(Centre, {0, 0}, {780, 560}), kit::CardFrame(0.98f, 48));
    box.Label("claim2xTitle", At(kit::Top, {0, -80}, {700, 90}), "Double reward?", {.size = 60, .color = hud::Gold()});
    box.Label("claim2xText", At(kit::Top, {0, -230}, {700, 190}),
              "Skip today's 25 balls and get 50 on day 7. Miss a day and the streak starts again!",
              {.size = 42, .wrap = true});
    // Yes only calls the panel, so closing the question is left to OnYesClaimButtonClicked, while
    // No hides the question directly and leaves the panel open.
    box.Button("yesClaimButton", At(kit::Bottom, {-180, 110}, {300, 140}),
               kit::RectButton(ButtonColor::Green, Icon::None, "Yes"),
               Clicks(menu, kit::Call(panel, &RewardPanel::OnYesClaimButtonClicked)));
    box.Button("noClaimButton", At(kit::Bottom, {180, 110}, {300, 140}),
               kit::RectButton(ButtonColor::Red, Icon::None, "No"), Clicks(menu, Shows(confirm.object(), false)));
    panel->claim2xPanel = confirm.object();
    // Added next to the empty handler, so a press clicks and opens the question.
    panel->claim2xButton->onClick.Add(Clicks(menu, Shows(confirm.object(), true)));
    // The question is hidden on its own as well as through the root; otherwise it would be showing
    // the first time the panel opens.
    confirm.Hide();
    root.Hide();
    return root.object();
}

// Opens a panel that was built earlier. The dot is attached to the slot, not to the panel, so it
// can show while the panel is closed, and its RewardRedImage component lives on the dot itself.
void BuildRewardButton(Node slot, engine::GameObject* panel, StartScreen* menu) {
    slot.Button("rewardPanelButton", At(Centre, {0, 0}, kSlotButton), kit::RoundButton(ButtonColor::Gold, Icon::Star),
                Clicks(menu, Shows(panel, true)));
    Node dot = RedDot(slot, "rewardRedImage");
    dot.Add<RewardRedImage>();
}

// --- Daily gift ---

engine::GameObject* BuildDailyGiftPanel(Node canvas, MessagePanel* popup, StartScreen* menu) {
    // Starts in the choosing state: three bags with empty texts, the question buttons hidden and
    // the close control visible. The panel gets a reference to each part it may change later.
    auto [root, card] = Frame(canvas, menu, "dailyGift", "Daily Gift");
    auto* panel = root.Add<DailyGiftPanel>();
    panel->messagePanel = popup;
    panel->infoText = card.Label("infoText", At(kit::Top, {0, -300}, {820, 110}), "Choose one bag", {.size = 44});
    panel->scoreText =
        card.Label("scoreText", At(kit::Top, {0, -400}, {600, 80}), "Score: 0", {.size = 48, .color = hud::Gold()});
    // Attached to the info text, so it sits at the corner of that label's box and not at the
    // corner of the card.
    panel->redIxon = RedDot(Node(panel->infoText->gameObject()), "redIxon", 56).object();
    panel->redIxon->SetActive(false);

    // The three bags; each bag's picture is its text's parent, and what the
    // opening animations scale and grey.
    engine::Ref<engine::Text>* texts[] = {&panel->bag1Text, &panel->bag2Text, &panel->bag3Text};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        // The offsets come out as -285, 0 and 285; with bags 270 wide that leaves 15 units between
        // neighbours.
        engine::UIImage* bag =
            card.Picture("bag" + n, At(Centre, {float(i - 1) * 285, -20}, {270, 270}),
                         kit::Sprite(art::retention::GiftBag(270, kit::Scale()), "giftBag"), true);
        Node bagNode(bag->gameObject());
        // ClickOnBag needs to know which bag was pressed, so a lambda carries the index. It runs
        // from 0 to 2, while the object names run from 1 to 3: bag1 calls ClickOnBag(0).
        bagNode.Clickable(Clicks(menu, [keep = engine::Ref<DailyGiftPanel>(panel), i] {
                              if (auto* p = keep.get()) p->ClickOnBag(i);
                          }),
                          bag);
        *texts[i] = bagNode.Label("bag" + n + "Text", At(Centre, {0, -40}, {200, 120}), "",
                                  {.size = 96, .color = hud::Gold()});
    }

    // Yes and No are kept as objects rather than as buttons, because they are shown and hidden as
    // a whole instead of being greyed out.
    panel->yesButton = card.Button("yesButton", At(kit::Bottom, {-200, 170}, {360, 150}),
                                   kit::RectButton(ButtonColor::Green, Icon::PlayVideo, "Yes"),
                                   Clicks(menu, kit::Call(panel, &DailyGiftPanel::OnYesButtonClicked)))
                           ->gameObject();
    panel->noButton = card.Button("noButton", At(kit::Bottom, {200, 170}, {360, 150}),
                                  kit::RectButton(ButtonColor::Red, Icon::None, "No"),
                                  Clicks(menu, kit::Call(panel, &DailyGiftPanel::OnNoButtonClicked)))
                          ->gameObject();
    panel->yesButton->SetActive(false);
    panel->noButton->SetActive(false);
    card.Label("dailyGiftNote", At(kit::Bottom, {0, 60}, {800, 60}), "A new gift every 24 hours",
               {.size = 36, .color = Color{1, 1, 1, 0.7f}});

    // Stored on the panel, so the way out can be switched together with the other controls.
    panel->cross = CloseButton(card, menu, "cross", root.object());
    root.Hide();
    return root.object();
}

// Same arrangement as the reward button: the dot belongs to the slot and carries its own
// component, independent of whether the panel is open.
void BuildDailyGiftButton(Node slot, engine::GameObject* panel, StartScreen* menu) {
    slot.Button("dailyGiftPanelButton", At(Centre, {0, 0}, kSlotButton), kit::RoundButton(ButtonColor::Green, Icon::Gift),
                Clicks(menu, Shows(panel, true)));
    Node dot = RedDot(slot, "dailyGiftRedImage");
    dot.Add<DailyGiftRedImage>();
}

// --- Milestones ---

engine::GameObject* BuildMileStonePanel(Node canvas, const std::string& claimAddress, StartScreen* menu) {
    // The claim address is copied from the caller as it is, without a check for an empty one.
    // Claiming, the slider and the texts start in their zero state.
    auto [root, card] = Frame(canvas, menu, "mileStone", "Milestones");
    auto* panel = root.Add<MileStonePanel>();
    panel->claimAddress = claimAddress;
    panel->highScoreText =
        card.Label("highScoreText", At(kit::Top, {-40, -310}, {700, 100}), "TotalScore: 0", {.size = 64});

    // The slider shows the total on the way to the last milestone; the
    // player cannot drag it.
    Node track = card.Element("slider", At(kit::Top, {0, -470}, {760, 70}));
    track.Backdrop(kit::Sprite(art::retention::SliderTrack(760, 70, kit::Scale()), "sliderTrack"));
    // The inset of 6 belongs to this outer element, so the slider can resize the fill inside it
    // without losing the margin. It leaves 748 by 58 of the 760 by 70 track, the size the fill
    // picture is drawn at; change the three together.
    Node fillArea = track.Element("fillArea", kit::Fill(6));
    Node fill = fillArea.Element("fill", kit::Fill());
    fill.Backdrop(kit::Sprite(art::retention::SliderFill(748, 58, kit::Scale()), "sliderFill"));
    auto* slider = track.Add<engine::Slider>();
    slider->minValue = 0;
    slider->maxValue = kSliderMax;
    slider->wholeNumbers = true;
    slider->interactable = false;
    slider->fillRect = fill.rect();
    // Set after the range and the fill rect, so the bar is drawn empty from the start, and without
    // calling any change listener.
    slider->SetValueWithoutNotify(0);
    panel->slider = slider;
    const struct {
        const char* name;
        const char* text;
        float value;
    } ticks[] = {{"tick25000", "25K", 25000}, {"tick50000", "50K", 50000}, {"tick100000", "100K", 100000}};
    // Each label is placed from the track's left end in proportion to its value: 25000 gives 760 *
    // 25000 / 100000 = 190, 50000 gives 380 and 100000 gives 760, the right end. The 760 repeats
    // the track's width and has to follow it.
    for (const auto& t : ticks)
        track.Label(t.name, At(kit::BottomLeft, {760 * t.value / kSliderMax, -40}, {140, 50}), t.text,
                    {.size = 34, .color = hud::Gold()});

    panel->percentageText = card.Label("percentageText", At(kit::Top, {0, -640}, {840, 130}), "",
                                       {.size = 40, .wrap = true});

    engine::Button* claimButton = card.Button("claimButton", At(kit::Bottom, {0, 300}, {520, 160}),
                                              kit::RectButton(ButtonColor::Gold, Icon::Gift, "Claim"),
                                              Clicks(menu, kit::Call(panel, &MileStonePanel::SendEmail)));
    panel->claimButton = claimButton;
    // Locked until something makes it interactable, so SendEmail cannot be started from a freshly
    // built panel.
    claimButton->interactable = false;
    panel->redIxon = RedDot(Node(claimButton->gameObject()), "redIxon").object();
    panel->redIxon->SetActive(false);
    // The mark stands beside the claim button: the centres are 330 apart and the half widths add
    // up to 260 + 65 = 325, so 5 units stay free.
    Node claimed = card.Element("claim", At(kit::Bottom, {330, 300}, {130, 130}));
    claimed.Show(kit::Sprite(art::retention::ClaimedMark(130, kit::Scale()), "claimedMark"));
    claimed.Hide();
    panel->claim = claimed.object();
    card.Label("claimNote", At(kit::Bottom, {0, 150}, {800, 110}),
               "From 25000 points, claim a free goodie by e-mail", {.size = 36, .color = Color{1, 1, 1, 0.75f},
                                                                    .wrap = true});

    card.Button("helpButton", At(kit::Top, {390, -310}, {110, 110}),
                kit::RoundButton(ButtonColor::White, Icon::Help),
                Clicks(menu, kit::Call(panel, &MileStonePanel::OnHelpButtonClicked)));
    // Built before the help, which then covers it.
    CloseButton(card, menu, "closeButton", root.object());
    // The help popup: what milestones are and how a claim works.
    Node help = Inner(card, menu, "helpPanel");
    Node box = help.Frame("helpCard", At(Centre, {0, 0}, {800, 760}), kit::CardFrame(0.98f, 48));
    box.Label("helpTitle", At(kit::Top, {0, -80}, {700, 90}), "Milestones", {.size = 60, .color = hud::Gold()});
    box.Label("helpText", At(kit::Top, {0, -340}, {700, 420}),
              "Every game you finish online adds its points to your total score. At 25000, 50000 and 100000 points, "
              "tap Claim: your mail app opens a ready e-mail to us. Send it, and we check your score and write "
              "back within 7 working days.",
              {.size = 38, .wrap = true});
    box.Button("helpCloseButton", At(kit::Bottom, {0, 100}, {300, 140}),
               kit::RectButton(ButtonColor::Green, Icon::None, "OK"), Clicks(menu, Shows(help.object(), false)));
    help.Hide();
    // Here messagePanel is the help popup's object, not the shared MessagePanel that the other two
    // panels hold under the same name.
    panel->messagePanel = help.object();
    root.Hide();
    return root.object();
}

// The round button is drawn without an icon and the trophy is laid over it as a picture of its
// own. The dot is returned, unlike in the other two button builders, so the caller can reach it.
engine::GameObject* BuildMileStoneButton(Node slot, engine::GameObject* panel, StartScreen* menu) {
    engine::Button* b = slot.Button("mileStonePanelButton", At(Centre, {0, 0}, kSlotButton), kit::RoundButton(ButtonColor::Navy, Icon::None),
                                    Clicks(menu, Shows(panel, true)));
    Node(b->gameObject()).Picture("mileStoneIcon", At(Centre, {0, 4}, {94, 94}),
                                  kit::Sprite(art::retention::Trophy(94, kit::Scale()), "trophy"));
    Node dot = RedDot(slot, "mileStoneRedimage");
    dot.Add<MileStoneRedimage>();
    return dot.object();
}

// Gives an already built panel its popup, for a menu that creates the popup after its panels. A
// null panel is ignored, and so is one without either component, such as the milestone panel. A
// null popup clears the reference.
void UsePopup(engine::GameObject* panel, MessagePanel* popup) {
    if (!panel) return;
    if (auto* r = panel->GetComponent<RewardPanel>()) r->messagePanel = popup;
    if (auto* d = panel->GetComponent<DailyGiftPanel>()) d->messagePanel = popup;
}

}  // namespace retention
