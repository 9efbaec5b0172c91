#include <string>

#include "art/Hud.h"
#include "art/Scenery.h"
#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIImage.h"
#include "frontend/MessagePanel.h"
#include "frontend/UseMeText.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenUi.h"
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

using screenui::Element;
using screenui::Place;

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

void AddStreetLooks(GamePlayPanel* panel) {
    const float ppu = GameArtPixelsPerUnit();
    for (int look = 0; look < art::StreetLooks(); ++look)
        panel->bgs.push_back(engine::Sprite::Make(
            engine::Texture::FromImage(art::MakeStreet(look, ppu), "street" + std::to_string(look)), ppu));
}

// --- Pieces of the panel ---

void BuildScore(GamePlayPanel* panel, GameObject* root) {
    GameObject* pill = Element("scorePanel", root);
    Place(pill, {0, 1}, {0, 1}, {24, -34}, {540, 132});
    screenui::Picture(pill, screenui::Sprite(hud::Panel(540, 132, screenui::Scale()), "scorePanel"))->preserveAspect = false;

    GameObject* text = Element("scoreText", pill);
    text->GetComponent<RectTransform>()->Stretch(8);
    panel->scoreText = screenui::Label(text, "Score : 0", 72, Color::White());
}

void BuildBag(GamePlayPanel* panel, GameObject* root) {
    // The button object: a generous transparent hit area around the picture.
    GameObject* button = Element("stockBallButton", root);
    Place(button, {1, 1}, {1, 1}, {-16, -14}, {220, 236});
    auto* hit = button->AddComponent<engine::UIImage>();
    hit->color = Color::Clear();

    GameObject* bagImage = Element("stockBallBagImage", button);
    Place(bagImage, {0.5f, 1}, {0.5f, 1}, {0, -6}, {176, 176});
    auto* bagPicture = screenui::Picture(bagImage, screenui::Sprite(hud::BallBag(176, screenui::Scale()), "ballBag"));
    panel->stockBallBagImage = bagImage->GetComponent<RectTransform>();

    GameObject* pill = Element("stockBallBagPanel", button);
    Place(pill, {0.5f, 0}, {0.5f, 0}, {0, 0}, {150, 70});
    screenui::Picture(pill, screenui::Sprite(hud::Panel(150, 70, screenui::Scale()), "bagCountPanel"))->preserveAspect = false;

    // Direct child of the button object: the bag button greys out through it.
    GameObject* count = Element("stockBallBagText", button);
    Place(count, {0.5f, 0}, {0.5f, 0}, {0, 0}, {150, 70});
    panel->stockBallBagText = screenui::Label(count, "0", 52, Color::White());

    auto* b = button->AddComponent<engine::Button>();
    b->targetGraphic = bagPicture;
    engine::Ref<GamePlayPanel> keep = panel;
    b->onClick.Add([keep] {
        if (auto* p = keep.get()) p->OnStockBallButtonClicked();
    });

    // The hint, left of the bag, pointing at it.
    GameObject* hint = Element("UsemeTextObject", root);
    Place(hint, {1, 1}, {1, 1}, {-238, -76}, {224, 96});
    GameObject* hintText = Element("useMeText", hint);
    Place(hintText, {0, 0.5f}, {0, 0.5f}, {0, 0}, {160, 90});
    screenui::Label(hintText, "Use me", 40, Color::White(), engine::TextAnchor::MiddleRight);
    GameObject* arrow = Element("useMeArrow", hint);
    Place(arrow, {1, 0.5f}, {1, 0.5f}, {0, 0}, {64, 64});
    screenui::Picture(arrow, screenui::Sprite(hud::IconImage(hud::Icon::Play, 64, hud::Gold(), screenui::Scale()), "useMeArrow"));
    auto* use = hint->AddComponent<UseMeText>();
    use->rectTransform = arrow->GetComponent<RectTransform>();
    use->textTransform = hintText->GetComponent<RectTransform>();
    hint->SetActive(false);
    panel->UsemeTextObject = hint;

    // "+N" drops from under the bag; its rest y is -40 below this anchor.
    GameObject* popups = Element("stockBonusAnchor", root);
    Place(popups, {1, 1}, {0.5f, 0.5f}, {-126, -214}, {0, 0});
    GameObject* bonus = Element("stockBonusText", popups);
    Place(bonus, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {260, 110});
    screenui::Label(bonus, "+0", 88, hud::Gold())->outlineWidth = 8;
    bonus->SetActive(false);
    panel->stockBonusText = bonus->GetComponent<RectTransform>();
}

void BuildHand(GamePlayPanel* panel, GameObject* root) {
    GameObject* pill = Element("handBallPanel", root);
    Place(pill, {1, 0}, {1, 0}, {-16, 22}, {280, 116});
    screenui::Picture(pill, screenui::Sprite(hud::Panel(280, 116, screenui::Scale()), "handPanel"))->preserveAspect = false;

    GameObject* text = Element("handBallBagText", pill);
    Place(text, {0, 0.5f}, {0, 0.5f}, {14, 0}, {130, 100});
    panel->handBallBagText = screenui::Label(text, "x0", 64, Color::White(), engine::TextAnchor::MiddleLeft);

    // Centred under the bag (x 960), so the flying ball lands on it.
    GameObject* image = Element("handBallBagImage", pill);
    Place(image, {1, 0.5f}, {0.5f, 0.5f}, {-84, 8}, {132, 132});
    screenui::Picture(image, screenui::Sprite(hud::HandBall(132, screenui::Scale()), "handBall"));
    panel->handBallBagImage = image->GetComponent<RectTransform>();
}

void BuildFlyingBall(GamePlayPanel* panel, GameObject* root) {
    // The ball's path is fixed in anchored units (rest -80, landing -870).
    // A uniformly scaled track stretches those 790 units over the real
    // distance from the bag (canvas y 105) to the hand (canvas y 1836).
    constexpr float bagY = 105, handY = 1836;
    const float s = (handY - bagY) / 790.0f;
    GameObject* track = Element("stockBallTrack", root);
    Place(track, {1, 1}, {0.5f, 0.5f}, {-120, -(bagY - 80 * s)}, {0, 0});
    track->transform.localScale = {s, s, 1};

    GameObject* ball = Element("stockBallAnimation", track);
    Place(ball, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -80}, {96 / s, 96 / s});
    const float ppu = GameArtPixelsPerUnit();
    screenui::Picture(ball, engine::Sprite::Make(engine::Texture::FromImage(art::MakeBall(ppu), "hudBall"), ppu));
    ball->SetActive(false);
    panel->stockBallAnimation = ball->GetComponent<RectTransform>();
}

void BuildBonusPopups(GamePlayPanel* panel, GameObject* root) {
    // The bonus message sits over the far pavement, clear of the counters.
    GameObject* bonus = Element("bonusTextObject", root);
    Place(bonus, {0.5f, 1}, {0.5f, 0.5f}, {0, -430}, {440, 440});
    auto* burst = screenui::Picture(bonus, screenui::Sprite(hud::Burst(440, screenui::Scale()), "burst"));
    burst->color = Color{1, 1, 1, 0.85f};
    GameObject* text = Element("bonusText", bonus);
    Place(text, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 140});
    screenui::Label(text, "", 104, Color::White())->outlineWidth = 10;
    bonus->SetActive(false);
    panel->bonusTextObject = bonus->GetComponent<RectTransform>();

    // The second plus-number pop-up (rest y 140 above the screen centre).
    GameObject* current = Element("currentBonusText", root);
    Place(current, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 140}, {260, 110});
    screenui::Label(current, "+0", 88, hud::Gold())->outlineWidth = 8;
    current->SetActive(false);
    panel->currentBonusText = current->GetComponent<RectTransform>();
}

void BuildFade(GamePlayPanel* panel, GameObject* root) {
    GameObject* fade = Element("fadeImage", root);
    fade->GetComponent<RectTransform>()->Stretch();
    auto* img = fade->AddComponent<engine::UIImage>();
    img->color = hud::Navy();
    img->type = engine::UIImage::Type::Filled;
    img->fillMethod = engine::UIImage::FillMethod::Vertical;
    img->fillOrigin = engine::UIImage::Top;
    img->raycastTarget = false;
    panel->fadeImage = img;
}

// --- Message popup ---

void BuildMessagePanel(GameObject* canvas) {
    GameObject* popup = Element("messagePanel", canvas);
    popup->GetComponent<RectTransform>()->Stretch();
    auto* dim = popup->AddComponent<engine::UIImage>();
    dim->color = Color{0, 0, 0, 0.55f};  // blocks the street below while open

    GameObject* box = Element("messageBox", popup);
    Place(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {920, 600});
    auto* boxImg = box->AddComponent<engine::UIImage>();
    boxImg->color = hud::Navy();
    boxImg->cornerRadius = 48;

    GameObject* text = Element("messageText", box);
    Place(text, {0.5f, 1}, {0.5f, 1}, {0, -70}, {800, 260});
    auto* message = screenui::Label(text, "", 54, Color::White());
    message->wrap = true;

    GameObject* bag = Element("ballBag", box);
    Place(bag, {0.5f, 0}, {0.5f, 0}, {0, 60}, {400, 190});
    GameObject* bagPicture = Element("ballBagImage", bag);
    Place(bagPicture, {0, 0.5f}, {0, 0.5f}, {20, 0}, {180, 180});
    screenui::Picture(bagPicture, screenui::Sprite(hud::BallBag(180, screenui::Scale()), "messageBag"));
    GameObject* ballText = Element("ballText", bag);
    Place(ballText, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {190, 120});
    auto* count = screenui::Label(ballText, "+0", 80, hud::Gold(), engine::TextAnchor::MiddleLeft);

    GameObject* close = Element("closeButton", box);
    Place(close, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {150, 150});
    screenui::Picture(close, screenui::Sprite(hud::RoundButton(150, hud::ButtonColor::Red, hud::Icon::Close, screenui::Scale()), "close"),
               true);
    auto* closeButton = close->AddComponent<engine::Button>();

    auto* panel = popup->AddComponent<MessagePanel>();
    panel->messageText = message;
    panel->ballText = count;
    panel->ballBag = bag;
    // The close control clicks like every other button of the game.
    panel->buttonSoundSource = popup->AddComponent<engine::AudioSource>();
    panel->buttonAudioClip = {art::sounds::ButtonClick(), 0.8f};
    engine::Ref<MessagePanel> keep = panel;
    closeButton->onClick.Add([keep] {
        if (auto* p = keep.get()) {
            p->PlayButtonSound();
            p->gameObject()->SetActive(false);
        }
    });
    popup->SetActive(false);
}

}  // namespace

engine::Transform* BuildGameHud(GameManagerGM*) {
    GameObject* canvas = engine::UI::CreateCanvas("hudCanvas", 10);

    GameObject* managerObject = GameObject::Create("GameUIManager", &canvas->transform);
    auto* manager = managerObject->AddComponent<GameUIManager>();

    GameObject* root = Element("gamePlayPanel", canvas);
    root->GetComponent<RectTransform>()->Stretch();
    auto* panel = root->AddComponent<GamePlayPanel>();
    panel->background = StreetRenderer();
    AddStreetLooks(panel);

    BuildScore(panel, root);
    BuildBag(panel, root);
    BuildHand(panel, root);
    BuildBonusPopups(panel, root);
    BuildFlyingBall(panel, root);
    BuildFade(panel, root);
    BuildMessagePanel(canvas);

    manager->gamePlayPanel = panel;
    return &canvas->transform;
}
