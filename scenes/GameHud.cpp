#include <string>

#include "art/Hud.h"
#include "art/Scenery.h"
#include "art/Sounds.h"
#include "engine/audio/AudioSource.h"
#include "scenes/GameField.h"
#include "screens/NutmegBurst.h"
#include "engine/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "frontend/UseMeText.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenKit.h"
#include "scenes/StatePublishers.h"
#include "screens/GamePlayPanel.h"
#include "screens/GameUIManager.h"

// HUD layout (canvas units, 1080 x 1920, y up in anchored positions). The
// top ~250 units and the bottom ~150 sit over the pavements, so the street's
// lanes stay clear: score top-left, ball bag top-right, hand bottom-right.

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;

namespace {

namespace hud = art::hud;

using kit::At;
using kit::Node;
using kit::Pin;
using kit::TopRight;
using kit::TopLeft;

RectTransform* RectOf(engine::Component* c) { return c->gameObject()->GetComponent<RectTransform>(); }

// --- Background ---

// The field draws the street; the panel only chooses which look it shows.
engine::SpriteRenderer* StreetRenderer() {
    if (GameObject* bg = GameObject::FindIncludingInactive("background"))
        if (auto* r = bg->GetComponent<engine::SpriteRenderer>()) return r;
    // A scene without the field still gets its street.
    GameObject* bg = GameObject::Create("background");
    auto* r = bg->AddComponent<engine::SpriteRenderer>();
    r->sortingOrder = 0;
    return r;
}

// --- Pieces of the panel ---

void BuildScore(GamePlayPanel* panel, Node root) {
    Node pill = root.Element("scorePanel", Pin(TopLeft, {24, -34}, {540, 132}));
    pill.Backdrop(kit::Sprite(hud::Panel(540, 132, kit::Scale()), "scorePanel"));
    panel->scoreText = pill.Label("scoreText", kit::Fill(8), "Score : 0", {.size = 72});
}

void BuildBag(GamePlayPanel* panel, Node root) {
    // The button object: a generous transparent hit area around the picture.
    Node button = root.Element("stockBallButton", Pin(TopRight, {-16, -14}, {220, 236}));
    button.Add<engine::UIImage>()->color = Color::Clear();

    auto* bagPicture = button.Picture("stockBallBagImage", Pin(kit::Top, {0, -6}, {176, 176}),
                                      kit::Sprite(hud::BallBag(176, kit::Scale()), "ballBag"));
    panel->stockBallBagImage = RectOf(bagPicture);

    button.Element("stockBallBagPanel", Pin(kit::Bottom, {0, 0}, {150, 70}))
        .Backdrop(kit::Sprite(hud::Panel(150, 70, kit::Scale()), "bagCountPanel"));
    // Direct child of the button object: the bag button greys out through it.
    panel->stockBallBagText = button.Label("stockBallBagText", Pin(kit::Bottom, {0, 0}, {150, 70}), "0", {.size = 52});
    button.Clickable(kit::Call(panel, &GamePlayPanel::OnStockBallButtonClicked), bagPicture);

    // The hint, left of the bag, pointing at it.
    Node hint = root.Element("UsemeTextObject", Pin(TopRight, {-238, -76}, {224, 96}));
    auto* hintText = hint.Label("useMeText", Pin(kit::Left, {0, 0}, {160, 90}), "Use me",
                                {.size = 40, .align = engine::TextAnchor::MiddleRight});
    auto* arrow = hint.Picture("useMeArrow", Pin(kit::Right, {0, 0}, {64, 64}),
                               kit::Sprite(hud::IconImage(hud::Icon::Play, 64, hud::Gold(), kit::Scale()), "arrow"));
    auto* use = hint.Add<UseMeText>();
    use->rectTransform = RectOf(arrow);
    use->textTransform = RectOf(hintText);
    hint.Hide();
    panel->UsemeTextObject = hint.object();

    // "+N" starts beside the bag's counter, to its left, and sinks from
    // there (its rest y is -40 below this anchor): the new total stays in
    // view. Right-aligned, so a longer number grows away from the counter.
    Node popups = root.Element("stockBonusAnchor", At(TopRight, {-356, -178}, {0, 0}));
    auto* bonus = popups.Label("stockBonusText", At(kit::Centre, {0, -40}, {260, 110}), "+0",
                               {.size = 88, .color = hud::Gold(), .align = engine::TextAnchor::MiddleRight,
                                .outlineWidth = 8});
    bonus->gameObject()->SetActive(false);
    panel->stockBonusText = RectOf(bonus);
}

void BuildHand(GamePlayPanel* panel, Node root) {
    // Wide enough for a two-digit hand ("x12") left of the picture.
    Node pill = root.Element("handBallPanel", Pin(kit::BottomRight, {-16, 22}, {340, 116}));
    pill.Backdrop(kit::Sprite(hud::Panel(340, 116, kit::Scale()), "handPanel"));
    panel->handBallBagText = pill.Label("handBallBagText", Pin(kit::Left, {18, 0}, {170, 100}), "x1",
                                        {.size = 64, .align = engine::TextAnchor::MiddleLeft});
    // Centred under the bag (x 960), so the flying ball lands on it.
    auto* image = pill.Picture("handBallBagImage", At(kit::Right, {-84, 8}, {132, 132}),
                               kit::Sprite(hud::HandBall(132, kit::Scale()), "handBall"));
    panel->handBallBagImage = RectOf(image);
}

void BuildFlyingBall(GamePlayPanel* panel, Node root) {
    // The ball's path is fixed in anchored units (rest -80, landing -870).
    // A uniformly scaled track stretches those 790 units over the real
    // distance from the bag (canvas y 105) to the hand (canvas y 1836).
    constexpr float bagY = 105, handY = 1836;
    const float s = (handY - bagY) / 790.0f;
    Node track = root.Element("stockBallTrack", At(TopRight, {-120, -(bagY - 80 * s)}, {0, 0}));
    track.transform()->localScale = {s, s, 1};

    const float ppu = GameArtPixelsPerUnit();
    auto* ball = track.Picture("stockBallAnimation", At(kit::Centre, {0, -80}, {96 / s, 96 / s}),
                               engine::Sprite::Make(engine::Texture::FromImage(art::MakeBall(ppu), "hudBall"), ppu));
    ball->gameObject()->SetActive(false);
    panel->stockBallAnimation = RectOf(ball);
}

void BuildBonusPopups(GamePlayPanel* panel, Node root) {
    // The bonus message sits over the far pavement, clear of the counters.
    auto* burst = root.Picture("bonusTextObject", At(kit::Top, {0, -430}, {440, 440}),
                               kit::Sprite(hud::Burst(440, kit::Scale()), "burst"));
    burst->color = Color{1, 1, 1, 0.85f};
    Node bonus = burst->gameObject();
    bonus.Label("bonusText", At(kit::Centre, {0, 0}, {1000, 140}), "", {.size = 104, .outlineWidth = 10});
    bonus.Hide();
    panel->bonusTextObject = bonus.rect();

    // The second plus-number pop-up (rest y 140 above the screen centre).
    auto* current = root.Label("currentBonusText", At(kit::Centre, {0, 140}, {260, 110}), "+0",
                               {.size = 88, .color = hud::Gold(), .outlineWidth = 8});
    current->gameObject()->SetActive(false);
    panel->currentBonusText = RectOf(current);
}

// The nutmeg's moment: a few slots of a star burst with a "+1" over it,
// made here and reused, and the sources of the nutmeg's and the miss's
// sounds.
void BuildNutmegBursts(GamePlayPanel* panel, Node root) {
    Node layer = root.Element("nutmegBursts", kit::Fill());
    auto* bursts = layer.Add<NutmegBurst>();
    const engine::SpritePtr burstArt = kit::Sprite(hud::Burst(240, kit::Scale()), "nutmegBurst");
    for (int i = 0; i < NutmegBurst::kSlots; ++i) {
        Node slot = layer.Element("nutmegBurst" + std::to_string(i), At(kit::Centre, {0, 0}, {0, 0}));
        auto* burst = slot.Picture("burst", At(kit::Centre, {0, 0}, {240, 240}), burstArt);
        burst->color = Color{1, 1, 1, 0.9f};
        auto* number = slot.Label("number", At(kit::Centre, {0, 20}, {240, 110}), "+1",
                                  {.size = 84, .color = hud::Gold(), .outlineWidth = 9});
        NutmegBurst::Slot& s = bursts->slots[std::size_t(i)];
        s.root = slot.rect();
        s.burst = burst;
        s.number = RectOf(number);
        s.numberText = number;
        slot.Hide();
    }
    // Its lowest centre: a burst's bottom stays well above the kick line
    // and the ball waiting on it (canvas units from the centre, y up).
    bursts->lowestY = field::kKickLineY * 192.0f + 360.0f;
    bursts->source = layer.Add<engine::AudioSource>();
    bursts->cheer = {art::sounds::NutmegCheer(), 1.0f};
    panel->nutmegBurst = bursts;
    panel->missSource = layer.Add<engine::AudioSource>();
    panel->missAudio = {art::sounds::MissAww(), 0.45f};
}

// The opening wipe is a light navy shade over the street, not a cover: the
// first frame shows the game it lifts from, with the finished HUD over it.
constexpr float kFadeShade = 0.4f;

void BuildFade(GamePlayPanel* panel, Node root) {
    Color shade = hud::Navy();
    shade.a = kFadeShade;
    auto* img = root.Veil("fadeImage", shade, false).object()->GetComponent<engine::UIImage>();
    img->type = engine::UIImage::Type::Filled;
    img->fillMethod = engine::UIImage::FillMethod::Vertical;
    img->fillOrigin = engine::UIImage::Top;
    panel->fadeImage = img;
}

}  // namespace

engine::Transform* BuildGameHud(GameManagerGM*) {
    Node canvas = kit::Canvas("hudCanvas", 10);

    GameObject* managerObject = GameObject::Create("GameUIManager", canvas.transform());
    auto* manager = managerObject->AddComponent<GameUIManager>();

    Node root = canvas.Element("gamePlayPanel", kit::Fill());
    auto* panel = root.Add<GamePlayPanel>();
    PublishHudState(*panel);
    panel->background = StreetRenderer();
    panel->bgs = kit::StreetSprites();

    // The opening fade first, so that it is drawn under the counters: the
    // shade lifts off the street behind a HUD finished from the first frame.
    BuildFade(panel, root);
    BuildScore(panel, root);
    BuildBag(panel, root);
    BuildHand(panel, root);
    BuildBonusPopups(panel, root);
    BuildFlyingBall(panel, root);
    BuildNutmegBursts(panel, root);
    kit::MessagePopup(canvas);

    manager->gamePlayPanel = panel;
    return canvas.transform();
}
