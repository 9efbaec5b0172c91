#include <functional>
#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "art/Scenery.h"
#include "ball/FootballHandler.h"
#include "ball/FootballSpawner.h"
#include "ball/SwipeHandler.h"
#include "ball/TrajectoryHandler.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/PointerHandler.h"
#include "field/FieldBall.h"
#include "game/GameManagerGM.h"
#include "scenes/GameField.h"
#include "scenes/GameScene.h"
#include "scenes/ScreenKit.h"
#include "scenes/StatePublishers.h"

using namespace Tolvar::Brisko;

namespace {

// A firm swipe (about 3 units) reaches the walker lanes in about half a
// second and the far pavement in about 0.6 s, when the ball is at ~3/4 size.
constexpr float ballSpeed = field::kBallSpeed;
// The ball art is painted 0.5 units across; the game ball is drawn smaller.
constexpr float ballArtRadius = 0.25f;
constexpr float ballDrawScale = field::kBallRadius / ballArtRadius;
// Ten dots reach the walker lanes even for the weakest swipe that counts.
constexpr int aimDots = 10;
// Lets a slightly downward flick to the side still count as a kick.
constexpr float aimOffsetRotation = 10.0f;
// The drag control: the strip of the screen below the ball, in canvas units.
constexpr float dragControlHeight = 230.0f;
// The drag pad sits just under the ball.
constexpr float handleOffsetY = -0.45f;

engine::SpritePtr MakeSprite(const engine::Image& image, const char* name, float ppu) {
    return engine::Sprite::Make(engine::Texture::FromImage(image, name), ppu);
}

// A ball that went through a walker's legs, or under a vehicle between its
// wheels, is behind the walkers and the vehicles from then on: it is drawn
// under them (as a ball lost on a tyre is), from the frame it went through.
// The game's ball and the tutorial's alike.
class BallBehindWalkers : public engine::Component {
public:
    // After the ball's own nutmeg test, which runs once the frame is complete.
    void LateUpdate() override {
        if (!ball_ || !(ball_->IsPassThroughPlayer() || ball_->IsPassThroughCar()) || !sprite_ ||
            sprite_->sortingOrder <= kBehindWalkers)
            return;
        sprite_->sortingOrder = kBehindWalkers;
    }
    void OnCreate() override {
        ball_ = GetComponent<FieldBall>();
        sprite_ = GetComponent<engine::SpriteRenderer>();
    }

private:
    static constexpr int kBehindWalkers = 4;
    FieldBall* ball_ = nullptr;
    engine::SpriteRenderer* sprite_ = nullptr;
};

// The ball's looks in flight: a soft ground shadow under it (a child, so it
// shrinks with the ball) and a short trail of fading puffs at the places it
// was drawn at in the last frames. Both are drawn just behind the ball, in
// front of or behind the walkers as the ball is. Nothing is made per frame.
class BallLooks : public engine::Component {
public:
    static constexpr int kTrail = 3;
    engine::SpriteRenderer* shadow = nullptr;
    std::array<engine::SpriteRenderer*, kTrail> trail{};

    void OnCreate() override { sprite_ = GetComponent<engine::SpriteRenderer>(); }
    void Start() override {
        last_ = transform()->position();
        drawn_ = 0;
    }
    // After the ball's moves and its nutmeg test: the order it is drawn at.
    void LateUpdate() override {
        const engine::Vec3 p = transform()->position();
        if (p.x != last_.x || p.y != last_.y) {
            for (int i = kTrail - 1; i > 0; --i) history_[std::size_t(i)] = history_[std::size_t(i - 1)];
            history_[0] = last_;
            last_ = p;
            drawn_ = std::min(drawn_ + 1, kTrail);
        }
        const int order = sprite_ ? sprite_->sortingOrder - 1 : 0;
        if (shadow) shadow->sortingOrder = order;
        for (int i = 0; i < kTrail; ++i) {
            engine::SpriteRenderer* puff = trail[std::size_t(i)];
            if (!puff) continue;
            puff->SetEnabled(i < drawn_);
            puff->sortingOrder = order;
            puff->transform()->SetPosition(history_[std::size_t(i)]);
        }
    }

private:
    engine::SpriteRenderer* sprite_ = nullptr;
    std::array<engine::Vec3, kTrail> history_{};
    engine::Vec3 last_;
    int drawn_ = 0;
};

// Sizes of the looks, in the ball's own units (its art is 0.5 across at
// scale 1, drawn kBallRadius * 2 across): the shadow a little wider than
// the ball, just under it; the puffs smaller and fainter the older they are.
constexpr float kShadowWidth = 2.1f * field::kBallRadius;
constexpr float kShadowDrop = 0.85f * field::kBallRadius;
constexpr float kTrailAlpha[BallLooks::kTrail] = {0.55f, 0.35f, 0.18f};
constexpr float kTrailScale[BallLooks::kTrail] = {0.85f, 0.7f, 0.55f};

}  // namespace

engine::Template BallTemplate(float ppu, std::function<void(engine::GameObject&)> addHandler) {
    // Painted at the full art size and shown at the ball's own size, so it
    // stays sharp; the collider matches the drawn disc.
    engine::SpritePtr sprite = MakeSprite(art::MakeBall(ppu), "ball", ppu / ballDrawScale);
    engine::SpritePtr shadowSprite = MakeSprite(art::MakeGroundShadow(ppu), "ballShadow", ppu);
    engine::SpritePtr trailSprite = MakeSprite(art::MakeBallTrail(ppu), "ballTrail", ppu / ballDrawScale);
    return [sprite, shadowSprite, trailSprite, addHandler]() {
        auto* ball = engine::GameObject::Create("ball");
        ball->tag = "Football";
        auto* sr = ball->AddComponent<engine::SpriteRenderer>();
        sr->sprite = sprite;
        sr->sortingOrder = 10;
        auto* body = ball->AddComponent<engine::Rigidbody2D>();
        body->bodyType = engine::Rigidbody2D::BodyType::Dynamic;
        body->gravityScale = 0;
        auto* collider = ball->AddComponent<engine::CircleCollider2D>();
        collider->isTrigger = true;
        collider->radius = field::kBallRadius;
        addHandler(*ball);
        ball->AddComponent<BallBehindWalkers>();  // after the handler: the same frame as the nutmeg

        auto* looks = ball->AddComponent<BallLooks>();  // after the handler: the order of its frame
        auto* shadow = engine::GameObject::Create("ballShadow", &ball->transform);
        shadow->transform.localPosition = {0, -kShadowDrop, 0};
        shadow->transform.localScale = {kShadowWidth, kShadowWidth * 1.2f, 1};
        looks->shadow = shadow->AddComponent<engine::SpriteRenderer>();
        looks->shadow->sprite = shadowSprite;
        for (int i = 0; i < BallLooks::kTrail; ++i) {
            auto* puff = engine::GameObject::Create("ballTrail", &ball->transform);
            puff->transform.localScale = {kTrailScale[i], kTrailScale[i], 1};
            auto* r = puff->AddComponent<engine::SpriteRenderer>();
            r->sprite = trailSprite;
            r->color = engine::Color{1, 1, 1, kTrailAlpha[i]};
            r->SetEnabled(false);
            looks->trail[std::size_t(i)] = r;
        }
        return ball;
    };
}

namespace {

engine::Template DotTemplate(float ppu) {
    engine::SpritePtr sprite = MakeSprite(art::MakeTrajectoryDot(ppu), "dot", ppu);
    return [sprite]() {
        auto* dot = engine::GameObject::Create("dot");
        auto* sr = dot->AddComponent<engine::SpriteRenderer>();
        sr->sprite = sprite;
        sr->sortingOrder = 9;
        return dot;
    };
}

}  // namespace

FootballSpawner* BuildKickRig(const std::function<FootballSpawner*(engine::GameObject&)>& addSpawner,
                              engine::Template ball) {
    const float ppu = GameArtPixelsPerUnit();

    PublishSwipeState(*engine::GameObject::Create("SwipeHandler")->AddComponent<SwipeHandler>());

    auto* kickLine = engine::GameObject::Create("kickLine");
    kickLine->transform.localPosition = {0, field::kKickLineY, 0};
    auto* lineSprite = kickLine->AddComponent<engine::SpriteRenderer>();
    lineSprite->sprite = MakeSprite(art::MakeKickLine(ppu), "kickLine", ppu);
    lineSprite->sortingOrder = 8;

    auto* launcher = engine::GameObject::Create("launcher");
    launcher->transform.localPosition = {0, field::kKickLineY, 0};
    FootballSpawner* spawner = addSpawner(*launcher);
    PublishLauncherState(*spawner);
    spawner->PlayerPrefab = std::move(ball);
    spawner->PlayerSpeed = ballSpeed;

    auto* handle = engine::GameObject::Create("launcherHandle", &launcher->transform);
    handle->transform.localPosition = {0, handleOffsetY, 0};
    auto* handleSprite = handle->AddComponent<engine::SpriteRenderer>();
    handleSprite->sprite = MakeSprite(art::MakeLauncherHandle(ppu), "launcherHandle", ppu);
    handleSprite->sortingOrder = 8;

    // The aiming line starts where the ball does and slides with the launcher.
    auto* aim = engine::GameObject::Create("TrajectoryHandler", &launcher->transform);
    auto* trajectory = aim->AddComponent<TrajectoryHandler>();
    trajectory->DotPrefab = DotTemplate(ppu);
    trajectory->NumberOfTrajectoryDots = aimDots;
    trajectory->offsetRotation = aimOffsetRotation;

    // Below everything else on the UI, so HUD buttons over the strip win.
    auto* drag = kit::Canvas("LauncherCanvas", -10)
                     .Element("dragControl", kit::Strip(kit::Bottom, dragControlHeight))
                     .Add<engine::PointerHandler>();
    engine::Ref<FootballSpawner> target(spawner);
    drag->onDown.Add([target](engine::Vec2) { if (auto* s = target.get()) s->OnDown(); });
    drag->onDrag.Add([target](engine::Vec2) { if (auto* s = target.get()) s->OnDrag(); });
    drag->onUp.Add([target](engine::Vec2) { if (auto* s = target.get()) s->OnUp(); });
    return spawner;
}

void BuildGameLauncher(GameManagerGM* manager) {
    const float ppu = GameArtPixelsPerUnit();
    FootballSpawner* spawner = BuildKickRig([](engine::GameObject& o) { return o.AddComponent<FootballSpawner>(); },
                                            BallTemplate(ppu, [](engine::GameObject& ball) {
                                                ball.AddComponent<FootballHandler>();
                                            }));
    // The ball waiting to be kicked rides on the launcher.
    if (manager)
        if (auto* waiting = manager->balObject.get()) {
            waiting->transform.SetParent(&spawner->gameObject()->transform, false);
            waiting->transform.localPosition = {0, 0, 0};
            // The same size as the ball that is kicked from it.
            waiting->transform.localScale = {ballDrawScale, ballDrawScale, 1};
        }
}
