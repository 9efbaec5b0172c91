// The "Start" scene, the start menu: the street under a dimmed veil, the
// title banner, the ball bag top right, play and the tutorial in the middle,
// share, settings and merchandise along the bottom, and the panels above it
// all. The left column opens the daily gift, the streak rewards and the
// milestones; the top-left corner opens the profile. Canvas units, y
// up in anchored positions.
#include <string>
#include <vector>

#include "art/Hud.h"
#include "art/Scenery.h"
#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "frontend/MerchPanel.h"
#include "frontend/MessagePanel.h"
#include "frontend/ProfilePanel.h"
#include "frontend/SettingsPanel.h"
#include "frontend/StartScreen.h"
#include "scenes/GameScene.h"
#include "scenes/FrontEndArt.h"
#include "scenes/ScreenKit.h"
#include "scenes/StartRetention.h"
#include "scenes/StatePublishers.h"
#include "services/DeploymentSettings.h"

namespace {

using engine::Color;
using kit::At;
using kit::Centre;
using kit::Node;
using kit::Pin;
namespace hud = art::hud;
using hud::ButtonColor;
using hud::Icon;

// The side buttons: a column of three on the left (daily gift, streak
// rewards, milestones), and the profile in the top-left corner.
constexpr float kSideColumnX = 110;
// The left column's slots are 220 units apart (y 250, 30 and -190), so 150-unit buttons leave 70
// units between them for the captions. If this grows, the step in BuildSideSlots has to grow with
// it.
constexpr float kSideButton = 150;

/// A red marker dot at the top-right corner of `parent`.
engine::GameObject* Marker(Node parent, const std::string& name, float size = 64) {
    // The offset scales with the dot, so dots of different sizes sit alike on the corner: at the
    // default 64 it is 22.4 units left and 22.4 down.
    return parent.Picture(name, At(kit::TopRight, {-size * 0.35f, -size * 0.35f}, {size, size}),
                          kit::Sprite(hud::RedDot(size, kit::Scale()), "redDot"))
        ->gameObject();
}

/// A panel of the menu from the kit's frame, with a rule under the title and
/// a close button; built hidden. Returns the card; the panel's object (the
/// veil, `<name>Panel`) is `*panel`.
Node MenuPanel(Node canvas, StartScreen* menu, const std::string& name, const std::string& title,
               engine::GameObject** panel) {
    constexpr kit::Vec2 size{920, 1180};
    // Two nodes come back: the root, which is shown and hidden as a whole, and the card, which
    // takes the contents.
    auto [root, card] = kit::Panel(canvas, {.name = name, .title = title, .size = size, .pos = {0, 0},
                                            .card = kit::CardFrame(0.96f, 56)});
    // The rule's width follows the card's: 920 less 160 gives 760 units.
    card.Frame(name + "Rule", At(kit::Top, {0, -216}, {size.x - 160, 6}), {Color{1, 1, 1, 0.2f}});
    // The handler outlives this call, so it holds Refs and tests them on each click; a menu or
    // panel that is gone is skipped instead of dereferenced.
    engine::Ref<StartScreen> keep = menu;
    engine::Ref<engine::GameObject> self = root.object();
    card.Button("closeButton", At(kit::TopRight, {-30, -30}, {150, 150}),
                kit::RoundButton(ButtonColor::Red, Icon::Close), [keep, self] {
                    if (auto* m = keep.get()) m->PlayButtonSound();
                    if (auto* p = self.get()) p->SetActive(false);
                });
    // Hidden before the caller adds the contents, so the panel does not show while it is still
    // being filled.
    root.Hide();
    // The menu is used without a null check, so callers must pass a real one. Settings, shop and
    // profile enter the list in the order BuildStartScene makes them.
    menu->panels.emplace_back(root.object());
    *panel = root.object();
    return card;
}

/// A menu button that clicks and shows a panel.
std::function<void()> Opens(StartScreen* menu, engine::GameObject* panel) {
    // The panel is bound when the button is made, not looked up on the click, so it must be built
    // before its button. Showing it leaves other open panels as they are.
    engine::Ref<StartScreen> keep = menu;
    engine::Ref<engine::GameObject> target = panel;
    return [keep, target] {
        if (auto* m = keep.get()) m->PlayButtonSound();
        if (auto* p = target.get()) p->SetActive(true);
    };
}

/// A control that clicks first, then calls `fn` on `component`.
template <class T>
std::function<void()> Clicks(StartScreen* menu, T* component, void (T::*fn)()) {
    // `fn` must take no arguments and return nothing. The sound comes first, so it is already
    // requested when `fn` runs, whatever that then does to the menu.
    engine::Ref<StartScreen> keep = menu;
    auto call = kit::Call(component, fn);
    return [keep, call] {
        if (auto* m = keep.get()) m->PlayButtonSound();
        call();
    };
}

// --- The menu itself ---

void BuildTitle(Node root) {
    Node banner = root.Element("titleBanner", At(kit::Top, {0, -370}, {980, 300}));
    banner.Show(kit::Sprite(hud::GameOverBanner(980, 300, kit::Scale()), "titleBanner"));
    banner.Label("titleText", At(Centre, {0, 26}, {820, 170}), "Tunnel Street", {.size = 104});
    // The same pixels-per-unit value draws the ball and makes its sprite; changing one without the
    // other would alter the sprite's size in units.
    const float ppu = GameArtPixelsPerUnit();
    root.Picture("titleBall", At(kit::Top, {0, -615}, {200, 200}),
                 engine::Sprite::Make(engine::Texture::FromImage(art::MakeBall(ppu), "titleBall"), ppu));
}

void BuildBag(StartScreen* menu, Node root) {
    Node pill = root.Element("ballBagPanel", Pin(kit::TopRight, {-24, -40}, {300, 128}));
    pill.Backdrop(kit::Sprite(hud::Panel(300, 128, kit::Scale()), "ballBagPanel"));
    pill.Picture("ballBagImage", At(kit::Left, {40, 10}, {150, 150}),
                 kit::Sprite(hud::BallBag(150, kit::Scale()), "menuBag"));
    // The menu keeps this text so that the count can be changed later; "0" shows until then.
    menu->ballBagText = pill.Label("ballBagText", Pin(kit::Right, {-26, 0}, {170, 110}), "0",
                                   {.size = 72, .align = engine::TextAnchor::MiddleRight});
}

/// The start menu's reward panels, built on the panel canvas.
struct RetentionPanels {
    // These start null. BuildStartScene fills them before BuildSideSlots hands them to the button
    // builders, which need a panel to open.
    engine::GameObject* reward = nullptr;
    engine::GameObject* dailyGift = nullptr;
    engine::GameObject* mileStone = nullptr;
};

// Buttons go into the slots first, captions and markers after them. Later children lie above
// earlier ones, so a marker made before its button would end up underneath it.
void BuildSideSlots(StartScreen* menu, Node root, const RetentionPanels& panels,
                    engine::GameObject* profilePanel) {
    // The left column opens the daily gift, the streak rewards and the
    // milestones; the top-left corner is the profile's. The menu's own
    // markers lie over each button, laid out hidden.
    Node profile = root.Element("profileSlot", Pin(kit::TopLeft, {24, -30}, {kSideButton, kSideButton}));
    profile.Button("profilePanelButton", At(Centre, {0, 0}, {kSideButton, kSideButton}),
                   kit::RoundButton(ButtonColor::Navy, Icon::Person),
                   Opens(menu, profilePanel));
    Node daily = root.Element("dailyGiftSlot", At(kit::Left, {kSideColumnX, 250}, {kSideButton, kSideButton}));
    Node reward = root.Element("rewardSlot", At(kit::Left, {kSideColumnX, 30}, {kSideButton, kSideButton}));
    Node milestones = root.Element("mileStoneSlot", At(kit::Left, {kSideColumnX, -190}, {kSideButton, kSideButton}));
    retention::BuildDailyGiftButton(daily, panels.dailyGift, menu);
    retention::BuildRewardButton(reward, panels.reward, menu);
    // The red dot returned here is not kept; giveAwayRedicon below is a separate marker on the
    // same slot.
    retention::BuildMileStoneButton(milestones, panels.mileStone, menu);
    // The caption text also names its label object, so "Gift" yields "GiftCaption"; rewording a
    // caption renames the object too.
    const struct {
        Node slot;
        const char* caption;
    } captions[] = {{daily, "Gift"}, {reward, "Streak"}, {milestones, "Goals"}};
    for (const auto& c : captions)
        c.slot.Label(std::string(c.caption) + "Caption", At(kit::Bottom, {0, -30}, {220, 50}), c.caption,
                     {.size = 36});
    // The field names do not follow the slots: weeklyRedIcon sits on the streak rewards,
    // nutMegRedIcon on the profile and giveAwayRedicon on the milestones.
    menu->dailyRedIcon = Marker(daily, "dailyRedIcon");
    menu->weeklyRedIcon = Marker(reward, "weeklyRedIcon");
    menu->nutMegRedIcon = Marker(profile, "nutMegRedIcon");
    menu->giveAwayRedicon = Marker(milestones, "giveAwayRedicon");
    for (auto* m : {menu->dailyRedIcon.get(), menu->weeklyRedIcon.get(), menu->nutMegRedIcon.get(),
                    menu->giveAwayRedicon.get()})
        m->SetActive(false);
}

// These two buttons call the menu directly instead of through Clicks, so no click sound is added
// at this level.
void BuildMainButtons(StartScreen* menu, Node root) {
    root.Button("playbutton", At(Centre, {0, 20}, {660, 210}), kit::RectButton(ButtonColor::Green, Icon::Play, "Play"),
                kit::Call(menu, &StartScreen::OnPlaybuttonClicked));
    root.Button("tutorialButton", At(Centre, {0, -210}, {560, 160}),
                kit::RectButton(ButtonColor::Gold, Icon::Help, "How to Play"),
                kit::Call(menu, &StartScreen::OnTutorialButtonClicked));
}

// --- Panels ---

/// One switch row: icon, name, and the switch showing "on" or "off".
engine::Text* SwitchRow(Node card, float y, Icon icon, const std::string& label, const std::string& button,
                        const std::string& textName, std::function<void()> onClick) {
    // Object names derive from `button`: "soundButton" gives "soundButtonRow", "soundButtonIcon"
    // and "soundButtonLabel", which keeps the names of the four rows apart.
    Node row = card.Element(button + "Row", At(kit::Top, {0, y}, {820, 150}));
    row.Picture(button + "Icon", At(kit::Left, {60, 0}, {96, 96}),
                kit::Sprite(hud::IconImage(icon, 96, Color::White(), kit::Scale()), button + "Icon"));
    row.Label(button + "Label", Pin(kit::Left, {140, 0}, {380, 110}), label,
              {.size = 64, .align = engine::TextAnchor::MiddleLeft});
    // The button gets an empty caption because its wording changes: a separate text goes on its
    // face below and is returned, so that the settings panel can hold it.
    engine::Button* b = row.Button(button, At(kit::Right, {-130, 0}, {240, 120}),
                                   kit::RectButton(ButtonColor::White, Icon::None, ""), std::move(onClick));
    Node face = b->gameObject();
    return face.Label(textName, At(Centre, {0, 6}, {220, 100}), "on",
                      {.size = 60, .color = hud::Navy(), .outlineWidth = 0, .shadowColor = Color::Clear()});
}

// MenuPanel returns the card and hands out the veil through `obj`. The component goes on the veil,
// which is the object Opens activates, while the rows go on the card.
engine::GameObject* BuildSettingsPanel(StartScreen* menu, Node canvas) {
    engine::GameObject* obj = nullptr;
    Node card = MenuPanel(canvas, menu, "settings", "Settings", &obj);
    // Added before the rows, since their click handlers bind to this component.
    auto* panel = Node(obj).Add<SettingsPanel>();
    panel->url = DeploymentSettings::GetString("url");
    panel->onColor = Color::Hex(0x23944d);
    panel->offColor = Color::Hex(0xd13a40);
    // The rows are 150 high and 160 apart (-320, -480, -640, -800), which leaves 10 units between
    // neighbours.
    panel->soundText = SwitchRow(card, -320, Icon::SoundOn, "Sound", "soundButton", "soundText",
                                 Clicks(menu, panel, &SettingsPanel::OnSoundButtonClicked));
    panel->musicText = SwitchRow(card, -480, Icon::Music, "Music", "musicButton", "musicText",
                                 Clicks(menu, panel, &SettingsPanel::OnMusicButtonClicked));
    panel->notificationText = SwitchRow(card, -640, Icon::Bell, "Reminders", "notificationButton", "notificationText",
                                        Clicks(menu, panel, &SettingsPanel::OnNotificationButtonClicked));
    panel->vibrationText = SwitchRow(card, -800, Icon::Vibrate, "Vibration", "vibrationButton", "vibrationText",
                                     Clicks(menu, panel, &SettingsPanel::OnVibrationButtonClicked));
    card.Button("privacyPolicyButton", At(kit::Bottom, {0, 130}, {620, 150}),
                kit::RectButton(ButtonColor::Navy, Icon::Shield, "Privacy Policy"),
                Clicks(menu, panel, &SettingsPanel::OnPrivacyPolicyButtonClicked));
    return obj;
}

/// The profile: the account's picture in a round frame (a silhouette until
/// a picture comes), the name, the balls in the bag, and logout.
engine::GameObject* BuildProfilePanel(StartScreen* menu, Node canvas) {
    engine::GameObject* obj = nullptr;
    Node card = MenuPanel(canvas, menu, "profile", "Profile", &obj);
    auto* panel = Node(obj).Add<ProfilePanel>();
    // A corner radius of 200, half the 400-unit side, turns the square frame into a circle.
    Node frame = card.Frame("profileImageFrame", At(kit::Top, {0, -450}, {400, 400}), {Color{1, 1, 1, 0.12f}, 200});
    // The silhouette goes in before the account's picture, so the picture lies above it once it is
    // visible.
    frame.Picture("profilePlaceholder", At(Centre, {0, 0}, {240, 240}),
                  kit::Sprite(hud::IconImage(Icon::Person, 240, Color{1, 1, 1, 0.45f}, kit::Scale()), "profileIcon"));
    auto* picture = frame.Element("profileImage", kit::Fill(30)).Add<engine::RawImage>();
    picture->color = Color::Clear();  // nothing shown until a picture is delivered
    // Whoever delivers a picture through this field must also give it a visible colour, as it is
    // fully clear for now.
    panel->profileImage = picture;
    panel->username = card.Label("username", At(kit::Top, {0, -715}, {820, 110}), "Guest", {.size = 76});
    Node bag = card.Frame("ballsRow", At(kit::Top, {0, -845}, {520, 150}), {Color{1, 1, 1, 0.08f}, 40});
    bag.Picture("ballsImage", At(kit::Left, {90, 0}, {130, 130}), kit::Sprite(hud::BallBag(130, kit::Scale()), "profileBag"));
    panel->ballsCount = bag.Label("ballsCount", Pin(kit::Right, {-40, 0}, {300, 110}), "0",
                                  {.size = 76, .align = engine::TextAnchor::MiddleRight});
    card.Button("logoutButton", At(kit::Bottom, {0, 110}, {560, 150}),
                kit::RectButton(ButtonColor::Red, Icon::Person, "Logout"),
                Clicks(menu, panel, &ProfilePanel::OnLogoutButtonClicked));
    return obj;
}

// One row of the shop. `button` names the button and prefixes the names of the row and its parts,
// `line` is the small text under the name, `setting` is the DeploymentSettings key of the address,
// and Icon::None asks for the ball drawing in place of an icon.
struct MerchItem {
    const char* button;
    const char* name;
    const char* line;
    Icon icon;
    const char* setting;
};

engine::GameObject* BuildMerchPanel(StartScreen* menu, Node canvas) {
    engine::GameObject* obj = nullptr;
    Node card = MenuPanel(canvas, menu, "merch", "Team Shop", &obj);
    auto* panel = Node(obj).Add<MerchPanel>();
    const MerchItem items[] = {
        {"buyJerseyButton", "Jerseys", "Street colours", Icon::Shirt, "MerchJerseyAddress"},
        {"buyBallButton", "Footballs", "Made for nutmegs", Icon::None, "MerchBallAddress"},
        {"buyScarfButton", "Scarves", "For cold evenings", Icon::Scarf, "MerchScarfAddress"},
    };
    // Rows are 230 high and step down by 260 (-340, -600, -860), leaving 30 units between them. A
    // fourth would land at -1120 in a card 1180 high and collide with the note at the bottom.
    float y = -340;
    for (const MerchItem& item : items) {
        Node row = card.Frame(std::string(item.button) + "Row", At(kit::Top, {0, y}, {840, 230}),
                              {Color{1, 1, 1, 0.08f}, 36});
        if (item.icon == Icon::None) {
            const float ppu = GameArtPixelsPerUnit();
            row.Picture(std::string(item.button) + "Picture", At(kit::Left, {100, 0}, {130, 130}),
                        engine::Sprite::Make(engine::Texture::FromImage(art::MakeBall(ppu), "merchBall"), ppu));
        } else {
            row.Picture(std::string(item.button) + "Picture", At(kit::Left, {100, 0}, {140, 140}),
                        kit::Sprite(hud::IconImage(item.icon, 140, hud::Gold(), kit::Scale()), item.button));
        }
        row.Label(std::string(item.button) + "Name", Pin(kit::TopLeft, {200, -40}, {340, 90}), item.name,
                  {.size = 60, .align = engine::TextAnchor::MiddleLeft});
        row.Label(std::string(item.button) + "Line", Pin(kit::BottomLeft, {200, 44}, {340, 60}), item.line,
                  {.size = 34, .color = Color{1, 1, 1, 0.75f}, .align = engine::TextAnchor::MiddleLeft});
        // Clicks cannot serve here because OnBuyButtonClicked takes the address, so the handler
        // repeats its Ref checks and its sound-first order.
        engine::Ref<StartScreen> keep = menu;
        engine::Ref<MerchPanel> merch = panel;
        // The handler gets its own copy of the string, so it keeps the address read at build time
        // and does not depend on `items`, which ends with this function.
        const std::string address = DeploymentSettings::GetString(item.setting);
        row.Button(item.button, At(kit::Right, {-120, 0}, {200, 120}),
                   kit::RectButton(ButtonColor::Green, Icon::None, "Buy"),
                   [keep, merch, address] {
                       if (auto* m = keep.get()) m->PlayButtonSound();
                       if (auto* p = merch.get()) p->OnBuyButtonClicked(address);
                   });
        y -= 260;
    }
    card.Label("merchNote", At(kit::Bottom, {0, 120}, {780, 90}), "Opens in your browser",
               {.size = 38, .color = Color{1, 1, 1, 0.7f}});
    return obj;
}

// The buttons stand at x -250, 0 and 250; at 190 wide that leaves 60 units between neighbours. The
// captions use the same constants, so they move along with the buttons.
void BuildBottomButtons(StartScreen* menu, Node root, engine::GameObject* settings, engine::GameObject* merch) {
    constexpr float y = 250, size = 190, gap = 250;
    auto* share = root.Button("shareButton", At(kit::Bottom, {-gap, y}, {size, size}),
                              kit::RoundButton(ButtonColor::Gold, Icon::Share),
                              Clicks(menu, menu, &StartScreen::OnShareButtonClicked));
    // Unlike the side markers, this one is not switched off here, so it shows unless the menu
    // hides it.
    menu->redIcon = Marker(share->gameObject(), "redIcon");
    root.Button("settingsPanelButton", At(kit::Bottom, {0, y}, {size, size}),
                kit::RoundButton(ButtonColor::White, Icon::Settings), Opens(menu, settings));
    // `merch` must come from BuildMerchPanel: the marker is stored in its MerchPanel component
    // without a check for a missing one.
    auto* shop = root.Button("merchPanelButton", At(kit::Bottom, {gap, y}, {size, size}),
                             kit::RoundButton(ButtonColor::Red, Icon::Shirt), Opens(menu, merch));
    // The shop's own marker: it goes once the panel has been opened.
    merch->GetComponent<MerchPanel>()->redIcon = Marker(shop->gameObject(), "merchRedIcon");

    const struct {
        const char* name;
        const char* text;
        float x;
    } captions[] = {{"shareCaption", "Share", -gap}, {"settingsCaption", "Settings", 0}, {"merchCaption", "Shop", gap}};
    for (const auto& c : captions) root.Label(c.name, At(kit::Bottom, {c.x, y - 128}, {260, 70}), c.text, {.size = 44});
}

// The note is made after the menu's root on the same canvas, so it lies over the menu but under
// the panels' canvas.
void BuildShareNote(StartScreen* menu, Node canvas) {
    Node note = canvas.Element("shareNote", At(kit::Bottom, {0, 520}, {720, 120}));
    note.Backdrop(kit::Sprite(hud::Panel(720, 120, kit::Scale()), "shareNote"));
    menu->shareNoteText = note.Label("shareNoteText", kit::Fill(10), "", {.size = 48});
    note.Hide();
    menu->shareNote = note.object();
}

// The order matters. The StartScreen component comes first because the handlers refer to it, then
// the panels, then the buttons that open them, since those are bound to finished panel objects.
void BuildStartScene() {
    BringSoundManager();
    kit::MainCamera();
    Node canvas = kit::Canvas("startCanvas");
    // The panels and the popup cover the menu, so they have a canvas above it.
    Node panelCanvas = kit::Canvas("startPanelCanvas", 10);

    Node root = canvas.Element("StartScreen", kit::Fill());
    // The street and its veil come before the controls, so both stay behind them.
    root.Backdrop(kit::StreetSprite(0), true);
    root.Veil("veil", Color::Hex(0x1d2b4a, 0.45f), false);
    auto* menu = root.Add<StartScreen>();
    // The publisher lands on the menu's own object and reads the menu through a plain pointer, so
    // the two have to share that object's lifetime.
    PublishStartState(*menu);
    menu->buttonSoundSource = root.Add<engine::AudioSource>();
    menu->buttonAudioClip = {art::sounds::ButtonClick(), 0.8f};
    menu->musics = MenuMusics();

    engine::GameObject* settings = BuildSettingsPanel(menu, panelCanvas);
    engine::GameObject* merch = BuildMerchPanel(menu, panelCanvas);
    engine::GameObject* profile = BuildProfilePanel(menu, panelCanvas);
    // The popup does not exist yet, so the two panels that confirm with it get nullptr and
    // UsePopup supplies it below. The initialisers run in written order, which fixes how the
    // panels stack: streak, daily gift, milestones.
    const RetentionPanels retentionPanels{
        .reward = retention::BuildRewardPanel(panelCanvas, nullptr, menu),
        .dailyGift = retention::BuildDailyGiftPanel(panelCanvas, nullptr, menu),
        .mileStone =
            retention::BuildMileStonePanel(panelCanvas, DeploymentSettings::GetString("MilestoneClaimAddress"), menu),
    };
    // The popup confirms the gifts, so it lies above their panels.
    MessagePanel* popup = kit::MessagePopup(panelCanvas);
    // MessagePopup is not given the menu, so the popup is entered in the menu's list by hand.
    menu->panels.emplace_back(popup->gameObject());
    retention::UsePopup(retentionPanels.reward, popup);
    retention::UsePopup(retentionPanels.dailyGift, popup);

    // The controls can go in after the panels and still lie below them, because the panels have a
    // canvas of their own.
    BuildTitle(root);
    BuildBag(menu, root);
    BuildSideSlots(menu, root, retentionPanels, profile);
    BuildMainButtons(menu, root);
    BuildBottomButtons(menu, root, settings, merch);
    BuildShareNote(menu, canvas);
}

}  // namespace

// This passes the builder itself, so no part of the scene is made at this point.
void RegisterStartScene() { engine::SceneManager::Register("Start", BuildStartScene); }
