// What the player sees decides the outcome: test balls of the game ball's
// size and curve are fired across a walker frozen in each walk frame (and
// under a vehicle), with the game's physics step of one per drawn frame, and
// each shot's outcome from the physics contacts and the nutmeg rule is
// compared with what the drawn pixels show at the positions the ball is
// drawn at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "art/Vehicles.h"
#include "art/Walkers.h"
#include "ball/BallFlight.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "field/CarManager.h"
#include "field/MoveObjects.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "field/PlayerManager.h"
#include "field/Tyre.h"
#include "scenes/GameField.h"
#include "scenes/Scenes.h"
#include "uikit/ScreenKit.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr float kPpu = 96;
constexpr float kKickY = field::kKickLineY;
constexpr float kBallSpeed = field::kBallSpeed;  // the launcher's PlayerSpeed
constexpr float kBallRadius = field::kBallRadius;
// Share of the decided shots (outside the anti-aliasing margin) on which the
// game and the pictures agree: over all frames of a walker (or a vehicle),
// over a walking walker's flights (every drawn frame, those on which the walk
// frame changes among them), and in every single frozen walk frame.
constexpr double kMinWalkerAgreement = 0.995;
constexpr double kMinFrameAgreement = 0.95;
constexpr double kMinVehicleAgreement = 0.995;
constexpr double kMinWalkingAgreement = 0.995;
// Under the sanitizers the sweeps run a fixed share of their shots (every
// walker and vehicle, every kth aim): they check memory and undefined
// behaviour there, at about the cost of the full sweep in the normal build.
// TUNNEL_SWEEP_STRIDE=k in the environment runs the same share anywhere.
int AimStride() {
    if (const char* e = std::getenv("TUNNEL_SWEEP_STRIDE")) return std::max(1, std::atoi(e));
#ifdef TUNNEL_SANITIZED
    return 4;
#else
    return 1;
#endif
}
// The pictures' judge: legs are this share of a walker's height, and a foot
// drawn this little over a ball's top (walker units) is over it, or beside it.
constexpr float kJudgeLegLength = 0.45f;
constexpr float kJudgeFootOverBall = 0.05f;
// Swipe lengths fired: weak, typical and firm, so the ball crosses the lines
// at different points of its frame step.
constexpr float kSwipes[] = {1.5f, 1.9f, 2.3f, 2.7f, 3.1f, 3.5f, 3.9f, 4.3f};
// Kicks at walkers (swipe vectors): straight ones of every length, and
// slanted ones, whose ball drifts sideways through the gap.
const Vec2 kKicks[] = {{0, -1.5f}, {0, -1.9f},     {0, -2.3f},      {0, -2.7f},     {0, -3.1f},     {0, -3.5f},
                       {0, -3.9f}, {0, -4.3f},     {0.45f, -2.1f},  {-0.45f, -2.1f}, {0.45f, -3.5f}, {-0.45f, -3.5f}};

enum class Outcome { None, Hit, Nutmeg, Tyre, Ambiguous };
const char* Name(Outcome o) {
    switch (o) {
        case Outcome::None: return "none";
        case Outcome::Hit: return "hit";
        case Outcome::Nutmeg: return "nutmeg";
        case Outcome::Tyre: return "tyre";
        case Outcome::Ambiguous: return "ambiguous";
    }
    return "?";
}

/// The game ball's flight, with the launcher's speed and the project's gravity.
Tolvar::Brisko::BallFlight GameBallFlight(Vec3 start, Vec2 direction) {
    return {.origin = start,
            .direction = direction,
            .speed = kBallSpeed,
            .gravity = engine::Physics2D::gravity.Length()};
}

/// The game ball's flight (curve and shrink), recording every drawn
/// position and the first contact, without deciding anything itself.
class SweepBall : public engine::Component {
public:
    Vec2 direction;
    Vec3 start;
    float fTime = 0;
    struct Drawn {
        Vec3 p;
        float r;
    };
    std::vector<Drawn> drawn;
    int contactAfter = -1;  // index of the drawn position the first contacts saw
    std::vector<GameObject*> touched;  // everything met at that position
    std::function<bool(const Drawn&)> decide;  // true: stop (nutmeg decided)
    bool stopped = false;

    void Update() override {
        if (stopped) return;
        const float dt = engine::Time::deltaTime;
        const Tolvar::Brisko::BallFlight flight = GameBallFlight(start, direction);
        fTime += flight.Advance(dt);
        Vec3 p = flight.PointAt(fTime);
        auto& tr = *transform();
        const float s = tr.localScale.x - flight.ShrinkStep(dt);
        tr.localScale = {s, s, s};
        tr.SetPosition(p);
        drawn.push_back({p, kBallRadius * s});
        moved = true;
    }
    // As the game's ball: tested once the frame is complete, against the
    // walk frame drawn with it.
    void LateUpdate() override {
        if (moved && !stopped && decide && decide(drawn.back())) stopped = true;
        moved = false;
    }
    bool moved = false;
    void OnTriggerEnter(engine::Collider2D& other) override {
        const int at = int(drawn.size()) - 1;
        if (contactAfter >= 0 ? at != contactAfter : stopped) return;
        contactAfter = at;
        touched.push_back(other.gameObject());
        stopped = true;
    }
};

GameObject* MakeSweepBall(Vec2 at) {
    GameObject* ball = GameObject::Create("ball");
    ball->tag = "Football";
    ball->transform.localPosition = {at.x, at.y, at.y};
    auto* body = ball->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::Rigidbody2D::BodyType::Dynamic;
    body->gravityScale = 0;
    ball->AddComponent<engine::CircleCollider2D>()->radius = kBallRadius;
    ball->AddComponent<SweepBall>()->start = {at.x, at.y, at.y};
    return ball;
}

/// Whether a disc overlaps the drawn picture: sampled on rings out to r.
template <class Opaque>
bool DiscTouches(Vec2 c, float r, Opaque opaque) {
    if (r <= 0) return false;
    if (opaque(c)) return true;
    const float step = 0.7f / kPpu;
    for (float rr = step; rr <= r + 1e-6f; rr += step) {
        const int n = std::max(8, int(2 * 3.14159f * rr / step));
        for (int i = 0; i < n; ++i) {
            const float a = 2 * 3.14159265f * float(i) / float(n);
            if (opaque({c.x + rr * std::cos(a), c.y + rr * std::sin(a)})) return true;
        }
    }
    return false;
}

/// Touch with a margin for anti-aliasing: 1 definite, 0 clear, -1 unsure.
template <class Opaque>
int Touch(Vec2 c, float r, Opaque opaque) {
    const float m = 1.5f / kPpu;
    if (DiscTouches(c, r - m, opaque)) return 1;
    if (!DiscTouches(c, r + m, opaque)) return 0;
    return -1;
}

struct Tally {
    int agree = 0, total = 0, ambiguous = 0, nutmegs = 0, seenNutmegs = 0;
    std::vector<std::string> mismatches;
    double Rate() const { return total ? double(agree) / total : 1.0; }
};

/// The ball's nutmeg rule, as in flight: inside the walker's window for the
/// ball's drawn size at the first two drawn positions past its depth line (a ball that failed the
/// first test is tested once more). `markerX` reads the marker as the ball
/// sees it then; the outcome goes to `sim`.
template <class MarkerX>
void FollowNutmegRule(SweepBall* b, const PlayerManager* w, MarkerX markerX, Outcome& sim) {
    b->decide = [w, markerX, &sim, tests = 0](const SweepBall::Drawn& d) mutable {
        if (tests >= 2 || d.p.z < w->zHeight) return false;
        ++tests;
        const float dd = markerX() - d.p.x;
        const auto [xMin, xMax] = w->NutmegWindow(d.r);
        if (dd < xMin || dd > xMax) return false;
        sim = Outcome::Nutmeg;
        return true;
    };
}

/// What the pictures show for one flight past a walker. In front of the
/// walker's depth line any drawn touch is a hit; the ball passes that depth
/// between two drawn positions, and where it does (at the line) against the
/// walker as drawn in the frame the ball is first drawn behind it decides:
/// clear, with the walker drawn above it (not a foot just over it) and beside
/// it on both sides at about its height, is through the legs; otherwise it
/// goes on, drawn over the walker. `pictureAt(j, k)` is the walker's picture
/// (a world point -> opaque test) as drawn with position j, moved the share k
/// of the way to how it was drawn with position j + 1.
template <class PictureAt>
Outcome JudgePictures(const std::vector<SweepBall::Drawn>& drawn, float depthLine, float reach, float slack,
                      PictureAt pictureAt) {
    for (std::size_t j = 0; j < drawn.size(); ++j) {
        const auto& d = drawn[j];
        if (d.p.z >= depthLine && j > 0 && drawn[j - 1].p.z < depthLine) {
            const auto& e = drawn[j - 1];
            const float k = (depthLine - e.p.z) / (d.p.z - e.p.z);
            const Vec2 c{e.p.x + (d.p.x - e.p.x) * k, e.p.y + (d.p.y - e.p.y) * k};
            const float r = e.r + (d.r - e.r) * k;
            const auto opaque = pictureAt(j, 0.0f);
            const int touch = Touch(c, r, opaque);
            if (touch < 0) return Outcome::Ambiguous;
            bool under = false, lifted = false, left = false, right = false;
            for (float dy = r; dy <= reach && !under; dy += 0.5f / kPpu) {
                under = opaque({c.x, c.y + dy});
                lifted = under && dy <= r + slack;  // right under a foot just off the ground
            }
            for (float dx = r; dx < 0.9f; dx += 0.5f / kPpu)
                for (float dy = -r; dy <= r + slack; dy += 2.0f / kPpu) {
                    if (!left && opaque({c.x - dx, c.y + dy})) left = true;
                    if (!right && opaque({c.x + dx, c.y + dy})) right = true;
                }
            if (touch == 0 && under && !lifted && left && right) return Outcome::Nutmeg;
        }
        const int touch = Touch(d.p.xy(), d.r, pictureAt(j, 0.0f));
        if (touch < 0) return Outcome::Ambiguous;
        if (touch == 1) return Outcome::Hit;
        if (d.p.y > 3.5f) break;
    }
    return Outcome::None;
}

class SweepTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        engine::Engine::Reset(true);
        engine::Physics2D::Install();
        ApplyProjectSettings();  // one physics step per drawn frame, as in the game
        engine::SceneManager::Register("Sweep", [] { kit::MainCamera(); });
        engine::SceneManager::LoadSceneNow("Sweep");
    }
    void TearDown() override { engine::Engine::Reset(true); }

    /// Flies one ball until it stops or leaves the field.
    static void Fly(SweepBall* b) {
        for (int i = 0; i < 200 && !b->stopped && b->transform()->position().y < 3.5f; ++i)
            engine::Engine::Frame(1.0f / 60);
    }
    void Record(Tally& t, Outcome seen, Outcome sim, const std::string& what) {
        if (seen == Outcome::Ambiguous) {
            ++t.ambiguous;
            return;
        }
        ++t.total;
        t.nutmegs += sim == Outcome::Nutmeg;
        t.seenNutmegs += seen == Outcome::Nutmeg;
        if (seen == sim) ++t.agree;
        else if (t.mismatches.size() < 8)
            t.mismatches.push_back(what + ": game " + Name(sim) + ", drawn " + Name(seen));
    }
    static void Print(const char* who, const Tally& t) {
        std::printf("%s: %d/%d shots agree (%.1f%%), %d within the anti-aliasing margin, %d nutmegs (%d drawn)\n", who,
                    t.agree, t.total, 100 * t.Rate(), t.ambiguous, t.nutmegs, t.seenNutmegs);
        for (auto& m : t.mismatches) std::printf("  %s\n", m.c_str());
    }
};

std::string Shot(const char* who, int frame, Vec2 kick, float u) {
    char buf[112];
    std::snprintf(buf, sizeof buf, "%s frame %d kick (%+.1f, %.1f) u=%+.2f", who, frame, kick.x, -kick.y, u);
    return buf;
}

// Curve parameter at which a ball kicked with an upward swipe of length `a`
// first reaches height y (the frame-by-frame sums of the flight).
float CurveTAt(float a, float y) {
    return GameBallFlight({0, kKickY, kKickY}, {0, -a}).FirstReaching(y, 1.0f / 60).t;
}

// Every walk frame of one walker, frozen, under a fan of straight kicks.
TEST_P(SweepTest, WalkerOutcomesFollowThePixels) {
    const int index = GetParam();
    Tally t;
    GameObject* obj = field::BuildWalker(index, kPpu);
    // Past the first-frame entry, which would move it back to the edge.
    engine::Engine::RunFrames(3);
    auto* w = obj->GetComponent<PlayerManager>();
    w->SetEnabled(false);  // no walk cycle, no hits: frames are set by hand
    w->moveObjects->SetEnabled(false);
    const art::WalkerArt look = art::MakeWalker(index, kPpu);
    const float scale = field::WalkerScale(index);
    obj->transform.SetPosition({0.3f, obj->transform.position().y, 0});
    const Vec3 at = obj->transform.position();
    const std::string who = "walker" + std::to_string(index);
    std::vector<int> nutmegsPerFrame(look.walkFrames.size(), 0);
    std::vector<Tally> perFrame(look.walkFrames.size());

    // The judge's own reading of "between the legs" (not the art's numbers):
    // the body drawn above within the legs' length, not a foot right over it.
    const float reach = kJudgeLegLength * look.height * scale;
    const float slack = kJudgeFootOverBall * scale;
    int openFrames = 0;
    int aim = 0;
    const int stride = AimStride();
    for (int frame = 0; frame < int(look.walkFrames.size()); ++frame) {
        w->SetColliderForSprite(frame);  // the outline, the marker and the window of this frame
        const float markerX = obj->transform.GetChild(2)->position().x;
        openFrames += w->xMax > w->xMin;
        auto opaque = [&](Vec2 p) {
            return art::FrameOpaqueAt(look, frame, {(p.x - at.x) / scale, (p.y - at.y) / scale});
        };
        for (Vec2 kick : kKicks) {
            const float a = -kick.y;
            for (float u = -0.6f; u <= 0.6f + 1e-4f; u += 0.03f) {
                if (aim++ % stride) continue;
                // Started so that it passes the depth line at marker + u.
                const float startX = markerX + u + kick.x * CurveTAt(a, w->zHeight);
                GameObject* ballObj = MakeSweepBall({startX, kKickY});
                auto* b = ballObj->GetComponent<SweepBall>();
                b->direction = kick;
                Outcome sim = Outcome::None;
                FollowNutmegRule(b, w, [markerX] { return markerX; }, sim);
                engine::Engine::Frame(1.0f / 60);  // Start: on the field
                Fly(b);
                if (b->contactAfter >= 0 && sim != Outcome::Nutmeg) sim = Outcome::Hit;
                const Outcome seen =
                    JudgePictures(b->drawn, w->zHeight, reach, slack, [&](std::size_t, float) { return opaque; });
                engine::GameObject::Destroy(ballObj);
                engine::Engine::Frame(0);
                if (sim == Outcome::Nutmeg) ++nutmegsPerFrame[std::size_t(frame)];
                Record(t, seen, sim, Shot(who.c_str(), frame, kick, u));
                Record(perFrame[std::size_t(frame)], seen, sim, {});
            }
        }
    }
    Print(who.c_str(), t);
    std::printf("  depth line %.3f above the feet; open frames %d; nutmegs and agreement per frame:", w->zHeight - at.y,
                openFrames);
    for (std::size_t f = 0; f < perFrame.size(); ++f)
        std::printf(" %d/%.0f%%", nutmegsPerFrame[f], 100 * perFrame[f].Rate());
    std::printf("\n");
    for (std::size_t f = 0; f < perFrame.size(); ++f)
        EXPECT_GE(perFrame[f].Rate(), kMinFrameAgreement) << who << " frame " << f;
    EXPECT_GE(t.Rate(), kMinWalkerAgreement) << who;
    // Nutmegs must be within reach: several aims score in the open frames.
    EXPECT_GE(t.nutmegs, 4 * int(std::size(kKicks)) / stride) << who << " can hardly be nutmegged";
    EXPECT_GE(openFrames, int(look.walkFrames.size()) / 2) << who << "'s legs are hardly ever open";
}

INSTANTIATE_TEST_SUITE_P(EveryWalker, SweepTest, ::testing::Range(0, 8));

// The same judgement with the walker walking and its walk cycle running, so
// frames change and the walker moves while the ball flies: each drawn
// position is judged against the frame and the place the walker was drawn
// at in that same frame.
class WalkingSweepTest : public SweepTest {};

TEST_P(WalkingSweepTest, WalkingWalkerOutcomesFollowThePixels) {
    const int index = GetParam();
    Tally t;
    GameObject* obj = field::BuildWalker(index, kPpu);
    engine::Engine::RunFrames(3);
    auto* w = obj->GetComponent<PlayerManager>();
    auto* move = w->moveObjects;
    const art::WalkerArt& look = art::MakeWalker(index, kPpu);
    const float scale = field::WalkerScale(index);
    const float reach = kJudgeLegLength * look.height * scale;
    const float slack = kJudgeFootOverBall * scale;
    const std::string who = "walking walker" + std::to_string(index);
    struct Seen {
        float x;
        int frame;
    };
    int nutmegs = 0;
    int aim = 0;
    const int stride = AimStride();
    // Seven starting phases: the walk frame changes every third drawn frame,
    // so flights meet the depth line on every frame of the change. Weak and
    // firm kicks: a weak kick's ball is smaller when it gets there.
    for (int phase = 0; phase < 7; ++phase) {
        for (Vec2 kick : {Vec2{0, -1.5f}, Vec2{0, -2.0f}, Vec2{0, -3.4f}, Vec2{0, -4.3f}, Vec2{0.4f, -2.6f},
                          Vec2{-0.4f, -2.6f}, Vec2{0.3f, -1.6f}}) {
            const float a = -kick.y;
            for (float u = -0.6f; u <= 0.6f + 1e-4f; u += 0.04f) {
                if (aim++ % stride) continue;
                // Back to the left of the view, walking right, then a few frames on.
                move->body2D->SetPosition({-1.6f, obj->transform.position().y});
                move->currentDirection = {1, 0};
                obj->transform.localEulerAngles = {0, 0, 0};  // facing right
                engine::Engine::RunFrames(1 + phase);
                const Vec3 at = obj->transform.position();
                const float tc = CurveTAt(a, w->zHeight);
                const float framesToLine = tc / GameBallFlight({}, kick).Advance(1.0f / 60) + 1;
                const float crossX = at.x + move->speed * framesToLine / 60 + u;
                GameObject* ballObj = MakeSweepBall({crossX + kick.x * tc, kKickY});
                auto* b = ballObj->GetComponent<SweepBall>();
                b->direction = kick;
                Outcome sim = Outcome::None;  // as the ball does, with the walker as it is then
                FollowNutmegRule(b, w, [obj] { return obj->transform.GetChild(2)->position().x; }, sim);
                std::vector<Seen> seenAt;  // the walker as drawn with each drawn ball position
                for (int i = 0; i < 200 && !b->stopped && b->transform()->position().y < 3.5f; ++i) {
                    engine::Engine::Frame(1.0f / 60);
                    seenAt.resize(b->drawn.size(), {obj->transform.position().x, w->currentColliderIndex});
                }
                if (b->contactAfter >= 0 && sim != Outcome::Nutmeg) sim = Outcome::Hit;

                const Outcome seen = JudgePictures(b->drawn, w->zHeight, reach, slack, [&](std::size_t j, float k) {
                    const Seen& now = seenAt[j];
                    const float x = now.x + (seenAt[std::min(j + 1, seenAt.size() - 1)].x - now.x) * k;
                    return [&look, &at, scale, frame = now.frame, x](Vec2 p) {
                        return art::FrameOpaqueAt(look, frame, {(p.x - x) / scale, (p.y - at.y) / scale});
                    };
                });
                engine::GameObject::Destroy(ballObj);
                engine::Engine::Frame(0);
                nutmegs += sim == Outcome::Nutmeg;
                char what[128];
                std::snprintf(what, sizeof what, "%s phase %d kick (%+.1f, %.1f) u=%+.2f", who.c_str(), phase, kick.x,
                              a, u);
                Record(t, seen, sim, what);
            }
        }
    }
    Print(who.c_str(), t);
    EXPECT_GE(t.Rate(), kMinWalkingAgreement) << who;
    EXPECT_GE(nutmegs, 20 / stride) << who << " can hardly be nutmegged while walking";
}

INSTANTIATE_TEST_SUITE_P(EveryWalker, WalkingSweepTest, ::testing::Range(0, 8));

// A vehicle parked on its lane: a ball drawn rising under the body between
// the wheels is a nutmeg, one drawn touching a wheel is lost on the tyre.
class VehicleSweepTest : public SweepTest {};

TEST_P(VehicleSweepTest, VehicleOutcomesFollowThePixels) {
    const int slot = GetParam();
    Tally t;
    GameObject* obj = field::BuildVehicle(slot, kPpu);
    engine::Engine::RunFrames(3);
    auto* car = obj->GetComponent<CarManager>();
    car->SetEnabled(false);  // outcomes are read from the contacts here
    obj->GetComponent<MoveObjects>()->SetEnabled(false);
    obj->transform.SetPosition({0.2f, obj->transform.position().y, 0});
    const Vec3 at = obj->transform.position();
    auto* bodySprite = obj->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(bodySprite, nullptr);
    std::vector<GameObject*> wheels;
    for (int i = 0; i < obj->transform.childCount(); ++i) {
        GameObject* c = obj->transform.GetChild(i)->gameObject();
        if (auto* tyre = c->GetComponent<Tyre>()) {
            tyre->SetEnabled(false);
            wheels.push_back(c);
        }
    }
    ASSERT_EQ(wheels.size(), 2u);
    // Alpha of a world point in a sprite placed at `origin`.
    auto opaqueIn = [](const engine::Sprite& sprite, Vec3 origin, Vec2 p) {
        art::WalkerArt frame;  // only the image placement is used
        frame.pixelsPerUnit = sprite.pixelsPerUnit;
        frame.pivot = sprite.pivot;
        const engine::Image& img = sprite.texture->image();
        return art::ImageAlphaAt(frame, img, {p.x - origin.x, p.y - origin.y}) >= 0.5f;
    };
    const engine::Sprite& body = *bodySprite->sprite;
    auto bodyOpaque = [&](Vec2 p) { return opaqueIn(body, at, p); };
    auto wheelOpaque = [&](Vec2 p) {
        for (GameObject* wh : wheels)
            if (opaqueIn(*wh->GetComponent<engine::SpriteRenderer>()->sprite, wh->transform.position(), p)) return true;
        return false;
    };
    const float wheelA = wheels[0]->transform.position().x, wheelB = wheels[1]->transform.position().x;
    const std::string who = "vehicle" + std::to_string(slot);

    int aim = 0;
    const int stride = AimStride();
    for (float a : kSwipes) {
        for (float u = -1.2f; u <= 1.2f + 1e-4f; u += 0.03f) {
            if (aim++ % stride) continue;
            GameObject* ballObj = MakeSweepBall({at.x + u, kKickY});
            auto* b = ballObj->GetComponent<SweepBall>();
            b->direction = {0, -a};
            engine::Engine::Frame(1.0f / 60);
            Fly(b);
            // A wheel met at the same step as the body wins: its tyre
            // deflects the ball whatever the body decides.
            Outcome sim = Outcome::None;
            for (GameObject* o : b->touched)
                if (o->GetComponent<Tyre>()) sim = Outcome::Tyre;
            if (sim == Outcome::None && std::find(b->touched.begin(), b->touched.end(), obj) != b->touched.end()) {
                const SweepBall::Drawn& met = b->drawn[std::size_t(b->contactAfter)];
                const float d = at.x - met.p.x;
                const auto [dMin, dMax] = car->NutmegWindow(met.r, met.p.y);
                if (dMin < d && d < dMax) sim = Outcome::Nutmeg;
            }

            Outcome seen = Outcome::None;
            for (const auto& d : b->drawn) {
                const int onWheel = Touch(d.p.xy(), d.r, wheelOpaque);
                if (onWheel < 0) { seen = Outcome::Ambiguous; break; }
                if (onWheel == 1) { seen = Outcome::Tyre; break; }
                const int onBody = Touch(d.p.xy(), d.r, bodyOpaque);
                if (onBody < 0) { seen = Outcome::Ambiguous; break; }
                if (onBody == 1) {
                    const bool between = std::min(wheelA, wheelB) < d.p.x && d.p.x < std::max(wheelA, wheelB);
                    seen = between ? Outcome::Nutmeg : Outcome::None;
                    break;
                }
                if (d.p.y > 3.5f) break;
            }
            engine::GameObject::Destroy(ballObj);
            engine::Engine::Frame(0);
            Record(t, seen, sim, Shot(who.c_str(), 0, {0, -a}, u));
        }
    }
    Print(who.c_str(), t);
    std::printf("  window d in (%+.3f, %+.3f) for a typical kick's ball\n", car->xMin, car->xMax);
    EXPECT_GE(t.Rate(), kMinVehicleAgreement) << who;
    EXPECT_GE(t.nutmegs, 2 * int(std::size(kSwipes)) / stride) << who << " can hardly be nutmegged";
}

INSTANTIATE_TEST_SUITE_P(EveryVehicle, VehicleSweepTest, ::testing::Range(0, field::kVehicleCount));

}  // namespace
