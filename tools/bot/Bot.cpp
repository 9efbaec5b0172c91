#include "tools/bot/Bot.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>

#include "app/Boot.h"
#include "ball/BallFlight.h"
#include "ball/FootballHandler.h"
#include "ball/FootballSpawner.h"
#include "ball/SwipeHandler.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/UI.h"
#include "field/CarManager.h"
#include "field/MoveObjects.h"
#include "field/PlayerManager.h"
#include "game/FileManager.h"
#include "game/GameConstants.h"
#include "game/GameData.h"
#include "game/GameManagerGM.h"

namespace bot {

using engine::Vec2;
using engine::Vec3;
using Tolvar::Brisko::BallFlight;
using Tolvar::Brisko::FootballHandler;
using Tolvar::Brisko::FootballSpawner;

namespace {

// Where the finger goes down: above the launcher's drag strip, clear of the HUD.
constexpr Vec2 kPressPoint{540, 1600};
// A ball's flight is over by then (it lives two seconds).
constexpr int kMaxFlightTicks = 150;
// Frames ahead that a plan looks at (the far lane takes well under a second).
constexpr int kMaxPlanFrames = 90;

struct Box {
    float x0, y0, x1, y1;
};

Box BoundsOf(const std::vector<Vec2>& pts) {
    Box b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
          std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (Vec2 p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

/// Distance from c to the box (0 inside).
float BoxDistance(const Box& b, Vec2 c) {
    const float dx = std::max({b.x0 - c.x, 0.0f, c.x - b.x1});
    const float dy = std::max({b.y0 - c.y, 0.0f, c.y - b.y1});
    return std::sqrt(dx * dx + dy * dy);
}

/// Signed distance from c to the outline: negative inside.
float PolygonDistance(const std::vector<Vec2>& poly, Vec2 c) {
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        best = std::min(best, engine::SegmentDistance(c, poly[j], poly[i]));
    return engine::PointInPolygon(poly, c) ? -best : best;
}

/// One outline of a walker, in world units at its current pose.
struct WorldOutline {
    std::vector<Vec2> points;
    Box bounds;
};

/// A polygon collider's outline placed by `toWorld`.
WorldOutline OutlineOf(const engine::PolygonCollider2D& c, const engine::Affine& toWorld) {
    WorldOutline o;
    for (Vec2 p : c.points) {
        const Vec3 q = toWorld.Apply({p.x + c.offset.x, p.y + c.offset.y, 0});
        o.points.push_back({q.x, q.y});
    }
    o.bounds = BoundsOf(o.points);
    return o;
}

/// What a plan needs of one walker on the field.
struct WalkerNow {
    PlayerManager* w = nullptr;
    std::vector<WorldOutline> outlines;  // one per walk frame
    float vx = 0;                        // world units per second
    float markerX = 0;
    bool cyclePredictable = false;
    int shown = 0;
    long changedAt = 0;
    float period = 3;
    bool targetable = false;
};

struct VehicleNow {
    CarManager* car = nullptr;
    Box bounds;
    float vx = 0;
    float x = 0;
    std::vector<WorldOutline> body;  // the outlines whose contact decides a nutmeg
    std::vector<std::pair<Vec2, float>> tyres;  // centre, radius
    bool targetable = false;
};

/// A vehicle's body outlines and wheels in world units at its current pose.
void VehicleShapes(VehicleNow& v) {
    engine::GameObject* obj = v.car->gameObject();
    for (engine::PolygonCollider2D* c : obj->GetComponents<engine::PolygonCollider2D>()) {
        if (!c->enabled()) continue;
        v.body.push_back(OutlineOf(*c, c->transform()->LocalToWorld()));
    }
    for (engine::CircleCollider2D* c : obj->GetComponentsInChildren<engine::CircleCollider2D>()) {
        if (!c->enabled()) continue;
        const Vec3 s = c->transform()->lossyScale();
        const Vec3 w = c->transform()->LocalToWorld().Apply({c->offset.x, c->offset.y, 0});
        v.tyres.push_back({{w.x, w.y}, c->radius * std::max(std::fabs(s.x), std::fabs(s.y))});
    }
}

/// The first active component of type T in the active scene.
template <class T>
T* FindActive() {
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (!scene) return nullptr;
    for (auto& obj : scene->objects())
        if (obj->activeInHierarchy())
            if (auto* c = obj->GetComponent<T>()) return c;
    return nullptr;
}

/// A full-screen advert is in front: what a press at the screen's centre
/// reaches belongs to one.
bool AdvertOnScreen() {
    engine::GameObject* hit = engine::UI::Raycast({540, 960});
    for (engine::Transform* t = hit ? &hit->transform : nullptr; t; t = t->parent()) {
        const std::string& name = t->gameObject()->name;
        if (name == "HouseInterstitial" || name == "HouseRewardedVideo") return true;
    }
    return false;
}

FootballSpawner* FindSpawner() { return FindActive<FootballSpawner>(); }
FootballHandler* FindBall() { return FindActive<FootballHandler>(); }

/// Every collider of a vehicle (body outline and wheels) as one world box.
std::optional<Box> VehicleBounds(CarManager* car) {
    std::vector<Vec2> pts;
    std::vector<engine::Collider2D*> all = car->collider2Ds;
    if (all.empty()) all = car->gameObject()->GetComponentsInChildren<engine::Collider2D>();
    for (engine::Collider2D* c : all) {
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        const engine::Affine m = c->transform()->LocalToWorld();
        if (auto* poly = dynamic_cast<engine::PolygonCollider2D*>(c)) {
            for (Vec2 p : poly->points) {
                Vec3 w = m.Apply({p.x + c->offset.x, p.y + c->offset.y, 0});
                pts.push_back({w.x, w.y});
            }
        } else if (auto* circle = dynamic_cast<engine::CircleCollider2D*>(c)) {
            const Vec3 s = c->transform()->lossyScale();
            const float r = circle->radius * std::max(std::fabs(s.x), std::fabs(s.y));
            Vec3 w = m.Apply({c->offset.x, c->offset.y, 0});
            pts.push_back({w.x - r, w.y - r});
            pts.push_back({w.x + r, w.y + r});
        } else if (auto* box = dynamic_cast<engine::BoxCollider2D*>(c)) {
            for (Vec2 corner : {Vec2{-0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}, Vec2{0.5f, -0.5f}}) {
                Vec3 w = m.Apply({c->offset.x + corner.x * box->size.x, c->offset.y + corner.y * box->size.y, 0});
                pts.push_back({w.x, w.y});
            }
        }
    }
    if (pts.empty()) return std::nullopt;
    return BoundsOf(pts);
}

}  // namespace

// --- HeadlessGame ---

HeadlessGame::HeadlessGame(const HeadlessGameDef& def) {
    BootDef boot;
    boot.windowWidth = def.windowWidth;
    boot.windowHeight = def.windowHeight;
    boot.temporaryName = "tunnel-bot";
    boot.seed = def.seed;
    boot.firstScene = def.firstScene;
    if (def.houseAdverts) boot.adverts = BootDef::Adverts::House;
    boot.beforeFirstScene = [&def] {
        GameConstants::SetGocrazy(def.gocrazy);
        GameConstants::SetNoVehicles(def.noVehicles);
        GameConstants::SetOneWay(def.oneWay);
        GameData bag;
        bag.TotalBallInStock = def.bagBalls;
        FileManager::Save(bag, GameManagerGM::GameDataPath());
    };
    started_ = Boot::Start(boot);
    dir_ = Boot::DataDir();
}

HeadlessGame::~HeadlessGame() { Boot::Stop(); }

void HeadlessGame::Frame() { engine::Engine::Frame(kFrameTime); }

double HeadlessGame::Time() const { return engine::Time::time; }

// --- Skills ---

std::optional<Skill> SkillFromName(const std::string& name) {
    for (Skill s : {Skill::Perfect, Skill::Good, Skill::Novice})
        if (name == SkillName(s)) return s;
    return std::nullopt;
}

const char* SkillName(Skill skill) {
    switch (skill) {
        case Skill::Perfect: return "perfect";
        case Skill::Good: return "good";
        case Skill::Novice: return "novice";
    }
    return "perfect";
}

SkillProfile ProfileOf(Skill skill) {
    switch (skill) {
        case Skill::Perfect: return {};
        case Skill::Good:
            return {.aimErrorPx = 14, .timingErrorFrames = 0.4f, .reactionMedianFrames = 18, .reactionSpread = 0.5f,
                    .handTarget = 4};
        case Skill::Novice:
            return {.aimErrorPx = 50, .timingErrorFrames = 1.2f, .reactionMedianFrames = 40, .reactionSpread = 0.6f,
                    .handTarget = 2};
    }
    return {};
}

// --- Bot ---

Bot::Bot() : Bot(Options{}) {}
Bot::Bot(Options options)
    : options_(std::move(options)), profile_(ProfileOf(options_.skill)), rng_(options_.seed) {
    if (options_.handTarget) profile_.handTarget = *options_.handTarget;
}

bool Bot::Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

int Bot::ReactionFrames() {
    if (profile_.reactionMedianFrames <= 0) return 0;
    std::lognormal_distribution<double> d(std::log(double(profile_.reactionMedianFrames)), profile_.reactionSpread);
    return int(std::lround(std::min(d(rng_), 600.0)));
}

int Bot::TimingError() {
    if (profile_.timingErrorFrames <= 0) return 0;
    return int(std::lround(std::normal_distribution<double>(0, profile_.timingErrorFrames)(rng_)));
}

float Bot::AimError() {
    if (profile_.aimErrorPx <= 0) return 0;
    return float(std::normal_distribution<double>(0, profile_.aimErrorPx)(rng_));
}

void Bot::React() { reactionLeft_ = ReactionFrames(); }

bool Bot::BallInFlight() const { return FindBall() != nullptr; }

void Bot::Observe() {
    GameManagerGM* gm = GameManagerGM::Instance.get();
    if (!gm) return;
    tracks_.resize(gm->playerManagers.size());
    for (std::size_t i = 0; i < gm->playerManagers.size(); ++i) {
        PlayerManager* w = gm->playerManagers[i];
        WalkerTrack& t = tracks_[i];
        if (!w || !w->gameObject()->activeInHierarchy()) {
            t = WalkerTrack{};
            continue;
        }
        const float expected = w->secondsToWait / HeadlessGame::kFrameTime;
        if (w->currentColliderIndex != t.shown) {
            if (t.changedAt >= 0) {
                const float interval = float(tick_ - t.changedAt);
                t.regular = std::fabs(interval - expected) < 0.5f;
            }
            t.period = expected;
            t.changedAt = tick_;
            t.shown = w->currentColliderIndex;
        } else if (t.changedAt >= 0 && float(tick_ - t.changedAt) > expected + 0.5f) {
            t.regular = false;  // the cycle has stopped (a stumble)
        }
    }

    // The ball of the last kick: wait for its end.
    if (awaitingBall_) {
        ++waitTicks_;
        if (FootballHandler* b = FindBall()) {
            if (options_.trace && !ballSeen_)
                std::printf("bot: ball seen %d ticks after the press, fTime %.4f at y %.3f\n", waitTicks_, b->fTime,
                            b->transform()->position().y);
            if (options_.trace && b->passCounter > 0 && !traced_) {
                traced_ = true;
                const Vec3 p = b->transform()->position();
                std::printf("bot:   at the line y %.3f x %.3f, %d ticks after the press, nutmeg %d\n", p.y, p.x,
                            waitTicks_, int(b->isPassThroughPlayer));
            }
            ballSeen_ = true;
            if (auto* c = b->GetComponent<engine::CircleCollider2D>()) ballRadius_ = c->radius;  // its size at the kick
        } else if (ballSeen_ || waitTicks_ > 10) {
            const bool scored = ballSeen_ && GameConstants::GameScore > scoreAtKick_;
            if (scored) {
                ++stats_.nutmegs;
                if (lastKick_ && lastKick_->vehicle) {
                    ++stats_.vehicleNutmegs;
                    pointsSinceVehicle_ = 0;
                } else {
                    pointsSinceVehicle_ += GameConstants::GameScore - scoreAtKick_;
                }
            }
            if (options_.trace && lastKick_)
                std::printf("bot: kick at %s, %d frames to its line, d %.3f: %s\n", lastKick_->target.c_str(),
                            lastKick_->framesToLine, lastKick_->expectedD, scored ? "scored" : "missed");
            awaitingBall_ = false;
            ballSeen_ = false;
            React();
        }
        if (waitTicks_ > kMaxFlightTicks) awaitingBall_ = false;
    }
}

bool Bot::TapBag() {
    engine::GameObject* button = engine::UI::FindClickableButton("stockBallButton");
    if (!button || engine::UI::CoveringAt(button)) return false;
    const Vec2 c = engine::UI::CenterOf(button);
    if (options_.trace)
        if (auto* gm = GameManagerGM::Instance.get())
            std::printf("bot: bag tap at %.0f,%.0f with %d in the hand, %d in the bag\n", c.x, c.y, gm->HandBalls,
                        gm->StockBalls);
    pending_ = {{0, c}, {2, c}, {-1, c}, {-1, c}};
    ++stats_.bagTaps;
    return true;
}

bool Bot::TapButton(const std::string& name) {
    engine::GameObject* button = engine::UI::FindClickableButton(name);
    if (!button || engine::UI::CoveringAt(button)) return false;
    const Vec2 c = engine::UI::CenterOf(button);
    pending_ = {{0, c}, {2, c}, {-1, c}};
    return true;
}

void Bot::Tick() {
    const std::string scene = engine::SceneManager::ActiveSceneName();
    if (scene != scene_) {
        // A new screen: a person takes a moment to see it.
        scene_ = scene;
        answer_.clear();
        answerStuck_ = 0;
        awaitingBall_ = false;
        ballSeen_ = false;
        pending_.clear();
        tracks_.clear();
        React();
    }
    if (scene == "Game") Observe();
    ++tick_;

    if (!pending_.empty()) {
        auto [kind, p] = pending_.front();
        pending_.erase(pending_.begin());
        if (kind == 0) engine::Input::PointerPress(p);
        else if (kind == 1) engine::Input::PointerMove(p);
        else if (kind == 2) engine::Input::PointerRelease(p);
        else if (kind == 3) engine::Input::BackKey(true);
        else if (kind == 4) engine::Input::BackKey(false);
        return;
    }
    if (reactionLeft_ > 0) {
        --reactionLeft_;
        return;
    }
    if (options_.answerScreens && AnswerAdvert()) return;
    if (scene == "Game") PlayGame();
    else if (options_.answerScreens) AnswerScreen(scene);
}

void Bot::PlayGame() {
    GameManagerGM* gm = GameManagerGM::Instance.get();
    if (!gm || GameConstants::pause || engine::Time::timeScale == 0) return;
    if (awaitingBall_ || BallInFlight()) return;

    if (gm->HandBalls < profile_.handTarget && gm->HandBalls >= 1 && gm->StockBalls > 0 && TapBag()) {
        React();
        return;
    }
    if (gm->HandBalls < 1 || holdFire_) return;
    if (!Tolvar::Brisko::SwipeHandler::CanSwipe()) return;

    std::optional<PlannedKick> kick = Plan();
    if (!kick) {
        ++stats_.framesWithoutPlan;
        return;
    }
    Kick(*kick);
}

void Bot::Kick(const PlannedKick& plan) {
    lastKick_ = plan;
    scoreAtKick_ = GameConstants::GameScore;
    // The plan releases two frames after the press at its point; a person
    // lifts the finger some frames early or late and some pixels off.
    const int hold = std::max(1, 2 + TimingError());
    const Vec2 end{std::clamp(plan.release.x + AimError(), 0.0f, 1080.0f),
                   std::clamp(plan.release.y + AimError(), 0.0f, 1920.0f)};
    engine::Input::PointerPress(plan.press);
    pending_.clear();
    for (int i = 1; i < hold; ++i) {
        const float f = float(i) / float(hold);
        pending_.push_back({1, {plan.press.x + (end.x - plan.press.x) * f, plan.press.y + (end.y - plan.press.y) * f}});
    }
    pending_.push_back({2, end});
    awaitingBall_ = true;
    traced_ = false;
    ballSeen_ = false;
    waitTicks_ = 0;
    ++stats_.kicks;
}

bool Bot::AnswerAdvert() {
    // An advert in front: close it once it offers its close button (a
    // rewarded video pays only when watched to its end).
    if (TapButton("advertClose")) {
        ++stats_.advertsClosed;
        React();
        return true;
    }
    return AdvertOnScreen();
}

void Bot::AnswerScreen(const std::string& scene) {
    if (scene == "Gameover") {
        AnswerGameover();
        return;
    }
    // Any other screen: the way on to a game, as a player would take it.
    // A message on top is closed first; the lesson's last question is
    // answered with yes, and a lesson under way is left (the back key opens
    // its leave panel).
    for (const char* name :
         {"closeButton", "yesButton", "leaveButton", "guestButton", "playbutton", "gameButton", "playAgainButton"}) {
        if (TapButton(name)) {
            React();
            return;
        }
    }
    if (scene == "Tutorial") {
        pending_ = {{3, {}}, {4, {}}, {-1, {}}};
        React();
    }
}

void Bot::AnswerGameover() {
    if (answer_.empty() && answerStuck_ == 0) {
        // Read the screen once: can this game go on, and with what?
        ++stats_.gameOvers;
        int bag = 0;
        for (const auto& e : engine::UI::DumpUi())
            if (e.value("name", "") == "stockBallBagText" && e.value("visible", false) && e.contains("text")) {
                try {
                    bag = std::stoi(e["text"].get<std::string>());
                } catch (const std::exception&) {
                    bag = 0;
                }
            }
        const bool canContinue = engine::UI::FindClickableButton("playonButton") != nullptr;
        if (canContinue && bag >= 10) {
            answer_ = {"playonButton", "ballBagButton"};
            ++stats_.bagContinues;
        } else if (canContinue && Chance(0.5)) {
            answer_ = {"playonButton", "playonVideoButton"};
            ++stats_.videoContinues;
        } else if (Chance(0.7)) {
            answer_ = {"playAgainButton"};
            ++stats_.playAgains;
        } else {
            answer_ = {"homeButton"};
            ++stats_.homes;
        }
    }
    if (!answer_.empty() && TapButton(answer_.front())) {
        answer_.erase(answer_.begin());
        answerStuck_ = 1;
        React();
        return;
    }
    // A message in the way ("Not enough balls!", no video to show) or a
    // button that is not there: close it and play again instead.
    if (++answerStuck_ > 120) {
        if (TapButton("closeButton")) return;
        answer_ = {"playAgainButton"};
        answerStuck_ = 1;
    }
}

std::optional<PlannedKick> Bot::Plan() {
    GameManagerGM* gm = GameManagerGM::Instance.get();
    FootballSpawner* spawner = FindSpawner();
    engine::Camera* cam = engine::Camera::main();
    if (!gm || !spawner || !cam) return std::nullopt;

    const float dt = HeadlessGame::kFrameTime;
    const float speed = spawner->PlayerSpeed;
    const Vec3 origin = spawner->transform()->position();
    // A ball kicked now: its flight with swipe vector D, its curve parameter
    // after some frames, and its radius at curve parameter t.
    const BallFlight kickedNow{.origin = origin, .speed = speed, .gravity = engine::Physics2D::gravity.Length()};
    auto flight = [&](Vec2 D) {
        BallFlight f = kickedNow;
        f.direction = D;
        return f;
    };
    auto curveT = [&](int frames) { return kickedNow.Advance(float(frames) * dt); };
    auto radiusAt = [&](float t) { return ballRadius_ * std::max(0.05f, kickedNow.ScaleAt(t)); };
    const float halfWidth = cam->orthographicSize * engine::Camera::aspect;
    const float camX = cam->transform()->position().x;

    // The input fed now is seen by the next frame; the release two frames
    // later makes the ball, whose first step on its curve is the frame after.
    const long pressFrame = tick_;  // frames run so far == tick_ - 1; the press lands in frame tick_
    const long releaseFrame = pressFrame + 2;
    const long firstBallFrame = releaseFrame + 1;
    const long framesRun = tick_ - 1;

    // Fixed steps that will have run by the end of frame m (the walkers move in them).
    const double fixedDt = engine::Time::fixedDeltaTime;
    auto movedSeconds = [&](long m) {
        const double until = engine::Time::time + double(m - framesRun) * dt;
        const double steps = std::floor((until - engine::Time::fixedTime) / fixedDt + 1e-4);
        return float(std::max(0.0, steps) * fixedDt);
    };

    // The field now.
    std::vector<WalkerNow> walkers;
    for (std::size_t i = 0; i < gm->playerManagers.size(); ++i) {
        PlayerManager* w = gm->playerManagers[i];
        if (!w || !w->gameObject()->activeInHierarchy() || w->isFadeOut) continue;
        WalkerNow n;
        n.w = w;
        const engine::Affine m = w->transform()->LocalToWorld();
        for (engine::PolygonCollider2D* c : w->colliders) n.outlines.push_back(OutlineOf(*c, m));
        MoveObjects* mo = w->moveObjects;
        const bool moving = mo && mo->currentDirection.x != 0 && mo->speed > 0 && mo->speed == mo->initialSpeed;
        n.vx = mo ? mo->speed * mo->currentDirection.x : 0;
        engine::Transform* marker = w->transform()->GetChild(2);
        if (!marker) continue;
        n.markerX = marker->position().x;
        const WalkerTrack& t = i < tracks_.size() ? tracks_[i] : WalkerTrack{};
        n.cyclePredictable = moving && t.regular && t.changedAt >= 0 && t.shown == w->currentColliderIndex;
        n.shown = t.shown;
        n.changedAt = t.changedAt;
        n.period = std::max(1.0f, t.period);
        n.targetable = n.cyclePredictable && std::fabs(n.markerX - camX) < halfWidth - 0.2f;
        walkers.push_back(std::move(n));
    }
    if (walkers.empty()) return std::nullopt;

    std::vector<VehicleNow> vehicles;
    for (CarManager* car : gm->carManagers) {
        if (!car || !car->gameObject()->activeInHierarchy()) continue;
        auto b = VehicleBounds(car);
        if (!b) continue;
        VehicleNow v;
        v.car = car;
        v.bounds = *b;
        MoveObjects* mo = car->moveObjects;
        v.vx = mo ? mo->speed * mo->currentDirection.x : 0;
        v.x = car->transform()->position().x;
        VehicleShapes(v);
        v.targetable = !car->change && !v.body.empty() && v.vx != 0 && std::fabs(v.x - camX) < halfWidth;
        vehicles.push_back(std::move(v));
    }

    // The outline on show at the end of frame m (-1: not predictable).
    auto shownAt = [&](const WalkerNow& n, long m) {
        if (!n.cyclePredictable) return -1;
        const int frames = int(n.outlines.size());
        if (frames == 0) return -1;
        // Tracks count ticks; tick k observed the state after frame k.
        const long changedFrame = n.changedAt;
        const long steps = long(std::floor(float(m - changedFrame) / n.period + 1e-3f));
        return int(((n.shown + steps) % frames + frames) % frames);
    };

    const Vec3 pressWorld = cam->ScreenToWorldPoint({kPressPoint.x, kPressPoint.y, 0});
    std::optional<PlannedKick> best;
    float bestScore = -1;
    // Keeps the kick whose swipe ends at releaseWorld if it beats the best so
    // far and its release point is on the screen.
    auto offer = [&](float score, Vec3 releaseWorld, engine::GameObject* target, int frames, float expectedD,
                     bool vehicle) {
        const Vec3 rc = cam->WorldToScreenPoint(releaseWorld);
        if (rc.x < 40 || rc.x > 1040 || rc.y < 320 || rc.y > 1650 || score <= bestScore) return;
        bestScore = score;
        PlannedKick kick;
        kick.press = kPressPoint;
        kick.release = {rc.x, rc.y};
        kick.target = target->name;
        kick.framesToLine = frames;
        kick.expectedD = expectedD;
        kick.vehicle = vehicle;
        best = kick;
    };

    for (float height : options_.swipeHeights) {
        // Frame of the first depth-line crossing of each walker for this height.
        const BallFlight straight = flight({0, -height});
        auto ballY = [&](int j) { return straight.PointAt(curveT(j)).y; };
        std::vector<int> crossing(walkers.size(), -1);
        int firstCrossing = std::numeric_limits<int>::max();
        for (std::size_t k = 0; k < walkers.size(); ++k) {
            for (int j = 1; j <= kMaxPlanFrames; ++j) {
                const float y = ballY(j);
                if (y >= walkers[k].w->zHeight && y > walkers[k].w->transform()->position().z) {
                    crossing[k] = j;
                    break;
                }
            }
            if (crossing[k] > 0) firstCrossing = std::min(firstCrossing, crossing[k]);
        }
        int crossedFirst = 0;
        for (int c : crossing) crossedFirst += c == firstCrossing;

        for (std::size_t k = 0; k < walkers.size(); ++k) {
            const WalkerNow& target = walkers[k];
            const int jt = crossing[k];
            if (!target.targetable || jt < 0) continue;
            // The ball tests walkers on its first two frames past the lowest line only.
            if (!(jt == firstCrossing || (jt == firstCrossing + 1 && crossedFirst == 1))) continue;
            const long mt = firstBallFrame + jt - 1;
            const float tt = curveT(jt);
            // The ball's test in frame mt runs once the frame is complete, so
            // it sees the leg gap of the frame drawn in frame mt, for the
            // ball's drawn size.
            float wMin = target.w->xMin, wMax = target.w->xMax, markerNow = target.markerX;
            const int shownThen = shownAt(target, mt);
            if (!target.w->frameWindows.empty()) {
                if (shownThen < 0 || shownThen >= int(target.w->frameWindows.size())) continue;
                const PlayerManager::FrameWindow& fw = target.w->frameWindows[std::size_t(shownThen)];
                PlayerManager::FrameWindow gap = fw;
                float aside = 0;
                if (!target.w->gapTable.Empty()) {
                    gap = target.w->gapTable.At(shownThen, radiusAt(tt));
                    const engine::Transform* tr = target.w->transform();
                    const float facing = std::cos(tr->localEulerAngles.y * engine::Deg2Rad) < 0 ? -1.0f : 1.0f;
                    if (gap.Open()) aside = facing * (gap.markerX - fw.markerX) * tr->localScale.x;
                }
                wMin = gap.xMin - aside;
                wMax = gap.xMax - aside;
                markerNow = target.w->transform()->LocalToWorld().Apply({fw.markerX, 0, 0}).x;
            }
            const float marker = markerNow + target.vx * movedSeconds(mt);
            if (std::fabs(marker - camX) > halfWidth - 0.3f) continue;
            const float dMid = 0.5f * (wMin + wMax);
            if (wMax - wMin < 2 * options_.windowMargin) continue;
            const float ballX = marker - dMid;
            const float dx = (origin.x - ballX) / tt;
            if (std::fabs(dx) > height * 1.5f) continue;
            const Vec2 D{dx, -height};
            const BallFlight kick = flight(D);

            // Walk the path up to the line: every walker's outline and every vehicle kept clear.
            float clearance = std::numeric_limits<float>::max();
            bool blocked = false;
            for (int j = 1; j < jt && !blocked; ++j) {
                const float t = curveT(j);
                const Vec3 p = kick.PointAt(t);
                const float r = radiusAt(t);
                const long m = firstBallFrame + j - 1;
                // The physics step of frame m + 1 sees this position, with the
                // walkers and vehicles where they were drawn at the end of frame m.
                for (const WalkerNow& n : walkers) {
                    const float shift = n.vx * movedSeconds(m);
                    const Vec2 local{p.x - shift, p.y};
                    const int idx = shownAt(n, m);
                    for (int f = 0; f < int(n.outlines.size()); ++f) {
                        if (idx >= 0 && f != idx) continue;
                        const WorldOutline& o = n.outlines[std::size_t(f)];
                        if (BoxDistance(o.bounds, local) > r + 0.5f) continue;
                        const float d = PolygonDistance(o.points, local) - r;
                        clearance = std::min(clearance, d);
                        if (d < options_.clearance) blocked = true;
                    }
                }
                for (const VehicleNow& v : vehicles) {
                    const float shift = v.vx * movedSeconds(m);
                    const float d = BoxDistance(v.bounds, {p.x - shift, p.y}) - r;
                    if (d < options_.clearance) blocked = true;
                }
            }
            if (blocked) continue;

            // Release point for this swipe vector (start minus end = D).
            offer(std::min(clearance, 1.0f) - 0.001f * float(jt), {pressWorld.x - D.x, pressWorld.y - D.y, pressWorld.z},
                  target.w->gameObject(), jt, dMid, false);
        }
    }

    // Under a vehicle: the ball must meet the body (not a wheel) inside its window.
    const bool wantVehicle = options_.vehicleEvery > 0 && pointsSinceVehicle_ >= options_.vehicleEvery;
    for (const VehicleNow& v : vehicles) {
        if (!v.targetable || !wantVehicle) continue;
        const float dMid = 0.5f * (v.car->xMin + v.car->xMax);
        if (v.car->xMax - v.car->xMin < 2 * options_.windowMargin) continue;
        float bodyBottom = std::numeric_limits<float>::max();
        for (const WorldOutline& o : v.body) bodyBottom = std::min(bodyBottom, o.bounds.y0);
        for (float height : options_.swipeHeights) {
            // First aim: the vehicle's centre when the ball comes up to the underbody.
            const BallFlight straight = flight({0, -height});
            int jb = 1;
            while (jb < kMaxPlanFrames && straight.PointAt(curveT(jb)).y < bodyBottom) ++jb;
            float dx = (origin.x - (v.x + v.vx * movedSeconds(firstBallFrame + jb - 1) - dMid)) /
                       curveT(jb);
            int contact = -1;
            float contactD = 0;
            bool blocked = false;
            for (int iter = 0; iter < 4; ++iter) {
                const BallFlight kick = flight({dx, -height});
                contact = -1;
                blocked = false;
                for (int j = 1; j <= kMaxPlanFrames && contact < 0 && !blocked; ++j) {
                    const float t = curveT(j);
                    const Vec3 p = kick.PointAt(t);
                    if (p.y > v.bounds.y1 + 1) break;
                    const float r = radiusAt(t);
                    const long m = firstBallFrame + j - 1;
                    const float shift = v.vx * movedSeconds(m);
                    const Vec2 local{p.x - shift, p.y};
                    for (const auto& [c, tr] : v.tyres) {
                        const float d = std::hypot(local.x - c.x, local.y - c.y) - tr - r;
                        if (d < options_.wheelClearance) blocked = true;
                    }
                    for (const WorldOutline& o : v.body)
                        if (PolygonDistance(o.points, local) - r < 0) {
                            contact = j;
                            contactD = (v.x + shift) - p.x;
                        }
                    // The other vehicles stay clear.
                    for (const VehicleNow& other : vehicles) {
                        if (&other == &v) continue;
                        const float os = other.vx * movedSeconds(m);
                        if (BoxDistance(other.bounds, {p.x - os, p.y}) - r < options_.clearance) blocked = true;
                    }
                }
                if (contact < 0 || blocked) break;
                // Aim the ball at the window's centre at the contact frame.
                const float t = curveT(contact);
                const long m = firstBallFrame + contact - 1;
                const float carX = v.x + v.vx * movedSeconds(m);
                dx = (origin.x - (carX - dMid)) / t;
            }
            if (contact < 0 || blocked) continue;
            if (!(v.car->xMin + options_.windowMargin < contactD && contactD < v.car->xMax - options_.windowMargin))
                continue;
            if (std::fabs(dx) > height * 1.5f) continue;
            // A vehicle, when one is due, goes before any walker.
            offer(2.0f - 0.001f * float(contact), {pressWorld.x - dx, pressWorld.y + height, pressWorld.z},
                  v.car->gameObject(), contact, contactD, true);
        }
    }
    return best;
}

FirstGame PlayFirstGame(Skill skill, std::uint64_t seed, double maxSeconds) {
    HeadlessGame game({.seed = seed, .bagBalls = 50, .gocrazy = false});
    Bot::Options options;
    options.skill = skill;
    options.seed = seed;
    options.answerScreens = false;
    Bot player(options);
    FirstGame played;
    while (game.Started() && game.Time() < maxSeconds && engine::SceneManager::ActiveSceneName() == "Game") {
        player.Tick();
        game.Frame();
        played.score = std::max(played.score, GameConstants::GameScore);
    }
    played.kicks = player.Stats().kicks;
    played.nutmegs = player.Stats().nutmegs;
    played.seconds = game.Time();
    played.over = engine::SceneManager::ActiveSceneName() != "Game";
    return played;
}

}  // namespace bot

