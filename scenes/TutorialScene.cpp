// The "Tutorial" scene: the street with one walker, the kick line with the
// tutorial's launcher, and the lesson's screen (instruction line, bag and
// hand counters, the hint at the bag, the closing question, the quit panel).
#include "art/Hud.h"
#include "art/Scenery.h"
#include "art/Sounds.h"
#include "ball/FootballSpawner.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "scenes/GameField.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenKit.h"
#include "scenes/StatePublishers.h"
#include "tutorial/FootballHandlerTutorial.h"
#include "tutorial/FootballSpawnerTutorial.h"
#include "tutorial/TutorialManager.h"

namespace {

namespace hud = art::hud;
using hud::ButtonColor;
using hud::Icon;
using kit::At;
using kit::Node;
using kit::Pin;

// The lesson's walker: a slow one on the nearest lane, the easiest to nutmeg.
constexpr int kWalkerIndex = 0;
// The bag sits top right over the far pavement and the hand counter bottom
// right over the near one (canvas y from the top, the bag's and the hand's
// centres), so the kick line and the lanes stay clear.
constexpr float kBagCentreY = 130, kHandCentreY = 1830;

void BuildStreet(TutorialManager* tutorial) {
    const float ppu = GameArtPixelsPerUnit();
    field::BuildBackground(ppu);
    engine::GameObject* walker = field::BuildWalker(kWalkerIndex, ppu);
    walker->name = "player";
    walker->SetActive(false);
    tutorial->player = walker;

    Tolvar::Brisko::FootballSpawner* spawner =
        BuildKickRig([](engine::GameObject& o) { return o.AddComponent<FootballSpawnerTutorial>(); },
                     BallTemplate(ppu, [](engine::GameObject& ball) { ball.AddComponent<FootballHandlerTutorial>(); }));
    // The ball to slide and kick, waiting on the launcher.
    auto* waiting = engine::GameObject::Create("waitingBall", &spawner->gameObject()->transform);
    const float drawScale = field::kBallRadius / 0.25f;  // the ball art is 0.5 units across
    waiting->transform.localScale = {drawScale, drawScale, 1};
    auto* sr = waiting->AddComponent<engine::SpriteRenderer>();
    sr->sprite = engine::Sprite::Make(engine::Texture::FromImage(art::MakeBall(ppu), "waitingBall"), ppu);
    sr->sortingOrder = 10;
}

engine::RectTransform* RectOf(engine::Component* c) { return c->gameObject()->GetComponent<engine::RectTransform>(); }

void BuildCounters(TutorialManager* t, Node root) {
    Node bag = root.Element("stockObject", At(kit::TopRight, {-126, -kBagCentreY - 20}, {220, 236}));
    bag.Add<engine::UIImage>()->color = engine::Color::Clear();
    auto* picture = bag.Picture("ballBagImage", Pin(kit::Top, {0, -6}, {176, 176}),
                                kit::Sprite(hud::BallBag(176, kit::Scale()), "tutorialBag"));
    bag.Element("ballbagPanel", Pin(kit::Bottom, {0, 0}, {150, 70}))
        .Backdrop(kit::Sprite(hud::Panel(150, 70, kit::Scale()), "tutorialBagPanel"));
    t->ballbagText = bag.Label("ballbagText", Pin(kit::Bottom, {0, 0}, {150, 70}), "", {.size = 52});
    bag.Clickable(kit::Call(t, &TutorialManager::OnBallBagClicked), picture);
    t->stockObject = bag.Hide().object();

    // Room for the most the hand can hold, "X210".
    Node hand = root.Element("currentObject", At(kit::BottomRight, {-186, 1920 - kHandCentreY}, {340, 116}));
    hand.Backdrop(kit::Sprite(hud::Panel(340, 116, kit::Scale()), "tutorialHandPanel"));
    t->currentBagText = hand.Label("currentBagText", Pin(kit::Left, {14, 0}, {186, 100}), "",
                                   {.size = 60, .align = engine::TextAnchor::MiddleLeft});
    hand.Picture("handBallImage", At(kit::Right, {-84, 8}, {132, 132}),
                 kit::Sprite(hud::HandBall(132, kit::Scale()), "tutorialHand"));
    t->currentObject = hand.Hide().object();

    Node hint = root.Element("TapHere", At(kit::TopRight, {-400, -kBagCentreY}, {300, 110}));
    hint.Label("tapHereText", Pin(kit::Left, {0, 0}, {220, 100}), "Tap here",
               {.size = 42, .color = hud::Gold(), .align = engine::TextAnchor::MiddleRight});
    hint.Picture("tapHereArrow", Pin(kit::Right, {0, 0}, {72, 72}),
                 kit::Sprite(hud::IconImage(Icon::Play, 72, hud::Gold(), kit::Scale()), "tapHereArrow"));
    t->TapHere = hint.Hide().object();

    // The flying ball's heights are anchored units of a track scaled so that
    // its rest height is the bag's centre and its landing the hand's.
    const float unit = (kHandCentreY - kBagCentreY) / (TutorialManager::kBallRestY - TutorialManager::kBallLandY);
    Node track = root.Element("ballTrack", At(kit::TopRight, {-126, -kBagCentreY + TutorialManager::kBallRestY * unit},
                                              {0, 0}));
    track.transform()->localScale = {unit, unit, 1};
    const float ppu = GameArtPixelsPerUnit();
    auto* ball = track.Picture("ballTranform", At(kit::Centre, {0, TutorialManager::kBallRestY}, {90 / unit, 90 / unit}),
                               engine::Sprite::Make(engine::Texture::FromImage(art::MakeBall(ppu), "flyingBall"), ppu));
    ball->gameObject()->SetActive(false);
    t->ballTranform = RectOf(ball);
}

void BuildInstruction(TutorialManager* t, Node root) {
    // Over the lanes' upper half, wide and large, with the game's outline.
    auto* text = root.Label("infoText", At(kit::Centre, {0, 330}, {1000, 420}), "",
                            {.size = 76, .wrap = true});
    text->gameObject()->SetActive(false);
    t->infoText = text;
}

void BuildQuestion(TutorialManager* t, Node canvas) {
    auto [root, card] = kit::Panel(canvas, {.name = "message", .title = "Great!", .size = {860, 760}});
    card.Label("messageText", At(kit::Centre, {0, 90}, {760, 260}), "Ready to play the real game?",
               {.size = 62, .wrap = true});
    card.Button("noButton", At(kit::Bottom, {-190, 150}, {340, 150}), kit::RectButton(ButtonColor::Red, Icon::Home, "No"),
                kit::Call(t, &TutorialManager::OnNoButtonClicked));
    card.Button("yesButton", At(kit::Bottom, {190, 150}, {340, 150}),
                kit::RectButton(ButtonColor::Green, Icon::Play, "Yes"), kit::Call(t, &TutorialManager::OnYesButtonClicked));
    t->messagePanel = root.Hide().object();
}

void BuildQuit(TutorialManager* t, Node canvas) {
    auto [root, card] = kit::Panel(canvas, {.name = "Quit", .title = "Leave?", .size = {860, 760}});
    card.Label("quitText", At(kit::Centre, {0, 90}, {760, 260}), "The lesson goes on behind this panel.",
               {.size = 56, .wrap = true});
    card.Button("leaveButton", At(kit::Bottom, {-190, 150}, {340, 150}),
                kit::RectButton(ButtonColor::Red, Icon::Home, "Leave"), kit::Call(t, &TutorialManager::OnLeaveButtonClicked));
    card.Button("continueButton", At(kit::Bottom, {190, 150}, {340, 150}),
                kit::RectButton(ButtonColor::Green, Icon::Play, "Go on"),
                kit::Call(t, &TutorialManager::OnContinueButtonClicked));
    t->QuitPanel = root.Hide().object();
}

}  // namespace

void BuildTutorialScene() {
    kit::MainCamera();
    auto* managerObject = engine::GameObject::Create("TutorialManager");
    auto* sound = managerObject->AddComponent<engine::AudioSource>();
    sound->clip = art::sounds::CoinCollect();
    auto* tutorial = managerObject->AddComponent<TutorialManager>();
    tutorial->audioSource = sound;
    PublishTutorialState(*tutorial);

    BuildStreet(tutorial);

    Node canvas = kit::Canvas("tutorialCanvas", 10);
    Node root = canvas.Element("tutorialPanel", kit::Fill());
    BuildInstruction(tutorial, root);
    BuildCounters(tutorial, root);
    BuildQuestion(tutorial, canvas);
    BuildQuit(tutorial, canvas);
}

void RegisterTutorialScene() { engine::SceneManager::Register("Tutorial", BuildTutorialScene); }
