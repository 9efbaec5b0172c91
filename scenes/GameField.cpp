#include "scenes/GameField.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "art/Scenery.h"
#include "art/Sounds.h"
#include "art/Vehicles.h"
#include "art/Walkers.h"
#include "ball/BallFlight.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Workers.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "field/CarManager.h"
#include "field/LegGaps.h"
#include "field/MoveObjects.h"
#include "field/PlayerManager.h"
#include "field/Tyre.h"
#include "game/GameConstants.h"
#include "game/GameManagerGM.h"
#include "scenes/GameScene.h"
#include "scenes/WalkerAssets.h"

namespace field {

namespace {

using engine::GameObject;
using engine::Vec2;

// Left edge of the camera's view (orthographic size 5, portrait 9:16).
constexpr float kViewLeft = -2.8125f;

// --- Walkers ---

struct WalkerSetting {
    int lane;
    float speed;  // world units per second
};
// Slow walkers take one lane each; the runners take them in another order so
// that a walker and a runner sharing a lane are rarely on the field together.
constexpr WalkerSetting kWalkers[8] = {
    {0, 0.85f}, {1, 0.95f}, {2, 0.80f}, {3, 0.90f},  // walking
    {2, 1.75f}, {3, 1.60f}, {0, 1.85f}, {1, 1.80f},  // running
};
// Farther lanes are drawn a little smaller.
constexpr float kScalePerLane = 0.03f;
// Walkers enter and arrive this far beyond the edge of the view (they are
// about 0.6 units wide, so they are fully out of sight there).
constexpr float kWalkerOffset = 0.8f;
// The street is a bed under the game's own sounds: a nutmeg stands some
// 15 dB above it.
constexpr float kFootstepVolume = 0.2f;
// Frame time of the flight the windows are made for.
constexpr float kFrameTime = 1.0f / 60.0f;

// The art caches are filled by the loader thread of a background load of the
// game and read by its build: one lock for them all.
std::recursive_mutex artCacheMutex;

// Art is the same for every build at one size: keep it for the process,
// each made once even when asked for from several threads at the same time
// (the side-by-side preparation below), without holding up the others.
template <class Art, Art (*make)(int, float)>
const Art& KeptArt(int which, float ppu) {
    struct Slot {
        std::once_flag once;
        std::optional<Art> art;
    };
    static std::mutex mutex;
    static std::map<std::pair<int, float>, std::unique_ptr<Slot>> slots;
    Slot* slot = nullptr;
    {
        std::lock_guard lock(mutex);
        auto& s = slots[std::make_pair(which, ppu)];
        if (!s) s = std::make_unique<Slot>();
        slot = s.get();
    }
    std::call_once(slot->once, [&] { slot->art.emplace(make(which, ppu)); });
    return *slot->art;
}

const art::VehicleArt& VehicleArtFor(int kind, float ppu) {
    return KeptArt<art::VehicleArt, art::MakeVehicle>(kind, ppu);
}

engine::SpritePtr MakeSprite(const engine::Image& image, const std::string& name, float ppu, Vec2 pivot) {
    return engine::Sprite::Make(engine::Texture::FromImage(image, name), ppu, pivot);
}

// A walker's ground shadow fades with the walker (after a nutmeg).
class ShadowFollowsWalker : public engine::Component {
public:
    engine::SpriteRenderer* walker = nullptr;
    void LateUpdate() override {
        auto* own = shadow_ ? shadow_ : (shadow_ = GetComponent<engine::SpriteRenderer>());
        if (own && walker) own->color.a = walker->color.a;
    }

private:
    engine::SpriteRenderer* shadow_ = nullptr;
};

// The ground shadow of walkers and vehicles (one picture for all, scaled).
engine::SpritePtr GroundShadowSprite(float ppu) {
    std::lock_guard lock(artCacheMutex);
    static std::map<float, engine::SpritePtr> cache;
    auto it = cache.find(ppu);
    if (it == cache.end())
        it = cache.emplace(ppu, engine::Sprite::Make(engine::Texture::FromImage(art::MakeGroundShadow(ppu), "groundShadow"),
                                                     ppu, {0.5f, 0.5f}))
                 .first;
    return it->second;
}
// Walkers' shadows, in walker units: about as wide as a stride.
constexpr float kWalkerShadowWidth = 0.78f;
constexpr float kWalkerShadowHeight = 0.9f;  // of the picture's own 0.25

GameObject* Marker(const std::string& name, GameObject* parent, Vec2 local) {
    GameObject* m = GameObject::Create(name, &parent->transform);
    m->transform.localPosition = {local.x, local.y, 0};
    return m;
}

// --- Vehicles ---

struct VehicleSetting {
    int kind;   // art::MakeVehicle kind
    int lane;   // kVehicleLanes index
    float speed;
    engine::AudioClipPtr (*engineSound)();
};
const VehicleSetting kVehicles[kVehicleCount] = {
    {0, 0, 1.5f, art::sounds::EngineSmallCar},  // small car
    {1, 1, 1.2f, art::sounds::EngineVan},       // delivery van
    {3, 0, 1.7f, art::sounds::EngineSmallCar},  // taxi
    {2, 1, 1.0f, art::sounds::EngineVan},       // city bus
};
constexpr float kVehicleOffsetMargin = 0.4f;
constexpr float kEngineVolume = 0.18f;
constexpr float kTyreHitVolume = 0.8f;
// Kept clear of the wheels beyond the ball's own radius.
constexpr float kWheelClearance = 0.005f;

}  // namespace

float BallRadiusAt(float y) {
    const Tolvar::Brisko::BallFlight straightKick{.origin = {0, kKickLineY, kKickLineY},
                                                  .direction = {0, -kTypicalSwipe},
                                                  .speed = kBallSpeed,
                                                  .gravity = engine::Physics2D::gravity.Length()};
    return kBallRadius * std::max(straightKick.FirstReaching(y, kFrameTime).scale, 0.0f);
}

int WalkerLane(int index) { return kWalkers[std::clamp(index, 0, 7)].lane; }
float WalkerScale(int index) { return 1.0f - kScalePerLane * float(WalkerLane(index)); }

GameObject* BuildBackground(float ppu) {
    GameObject* bg = GameObject::Create("background");
    auto* sr = bg->AddComponent<engine::SpriteRenderer>();
    sr->sortingOrder = 0;
    // The HUD swaps in the look it picks; this one shows until then.
    sr->sprite = MakeSprite(art::MakeStreet(GameConstants::CurrentBg, ppu), "street", ppu, {0.5f, 0.5f});
    return bg;
}

GameObject* BuildWalker(int index, float ppu) {
    index = std::clamp(index, 0, 7);  // eight walkers: art, settings and windows of the same one
    const WalkerAssets& assets = WalkerAssetsFor(index, ppu);
    const art::WalkerArt& look = assets.art;
    const WalkerSetting& setting = kWalkers[index];
    const float laneY = kWalkerLanes[setting.lane];
    const float scale = WalkerScale(index);
    const std::string name = "walker" + std::to_string(index);

    GameObject* obj = GameObject::Create(name);
    obj->transform.localPosition = {kViewLeft - kWalkerOffset, laneY, 0};
    obj->transform.localScale = {scale, scale, 1};

    auto* sr = obj->AddComponent<engine::SpriteRenderer>();
    sr->sortingOrder = 5;

    // One outline per walk frame, in frame order; PlayerManager keeps only
    // the one on show enabled.
    for (const auto& outline : look.outlines) {
        auto* c = obj->AddComponent<engine::PolygonCollider2D>();
        c->isTrigger = true;
        c->SetPoints(outline);
    }
    auto* body = obj->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::Rigidbody2D::BodyType::Kinematic;

    auto* move = obj->AddComponent<MoveObjects>();
    move->offset = kWalkerOffset;
    move->allowFlipY = true;
    move->initialSpeed = setting.speed;
    move->speed = setting.speed;
    move->body2D = body;

    auto* steps = obj->AddComponent<engine::AudioSource>();
    steps->clip = art::sounds::Footsteps();
    steps->loop = true;
    steps->volume = kFootstepVolume;
    auto* hit = obj->AddComponent<engine::AudioSource>();

    auto* walker = obj->AddComponent<PlayerManager>();
    walker->index = index;
    // The ball's depth equals its height, so the depth line is a height.
    const std::vector<FrameWindow>& windows = assets.windows;
    walker->zHeight = laneY + kDepthLine * scale;
    walker->frameWindows = windows;
    walker->gapTable = assets.gapTable;
    walker->xMin = windows.front().xMin;
    walker->xMax = windows.front().xMax;
    walker->FPS = 20;
    for (std::size_t i = 0; i < look.walkFrames.size(); ++i)
        walker->animationSprites.push_back(
            MakeSprite(look.walkFrames[i], name + "_walk" + std::to_string(i), ppu, look.pivot));
    for (std::size_t i = 0; i < look.stumbleFrames.size(); ++i)
        walker->stumbleSprites.push_back(
            MakeSprite(look.stumbleFrames[i], name + "_stumble" + std::to_string(i), ppu, look.pivot));
    sr->sprite = walker->animationSprites.front();
    walker->footStepSource = steps;
    walker->hitSource = hit;
    walker->HitAudios = {{art::sounds::Hit1(), 0.9f}, {art::sounds::Hit2(), 0.8f}, {art::sounds::Hit3(), 0.9f}};

    // Child 2 is the nutmeg marker the ball measures from.
    Marker("head", obj, {0, look.height});
    Marker("feet", obj, {0, 0});
    Marker("nutmegMarker", obj, {windows.front().markerX, 0});

    // After the markers: child 2 stays the nutmeg marker.
    GameObject* shadow = GameObject::Create("shadow", &obj->transform);
    shadow->transform.localPosition = {0, 0.01f, 0};
    shadow->transform.localScale = {kWalkerShadowWidth, kWalkerShadowHeight, 1};
    auto* shadowSprite = shadow->AddComponent<engine::SpriteRenderer>();
    shadowSprite->sprite = GroundShadowSprite(ppu);
    shadowSprite->sortingOrder = 2;
    shadow->AddComponent<ShadowFollowsWalker>()->walker = sr;
    return obj;
}

GameObject* BuildVehicle(int slot, float ppu) {
    const VehicleSetting& setting = kVehicles[std::clamp(slot, 0, kVehicleCount - 1)];
    const art::VehicleArt& look = VehicleArtFor(setting.kind, ppu);
    const std::string name = "vehicle" + std::to_string(slot);

    // The object's origin is the middle of the gap under the body, on the
    // ground line: the nutmeg window is measured from the vehicle's x, and
    // centring it there keeps it the same when the vehicle faces left.
    const float originX = look.nutmegMarker.x + 0.5f * (look.gapXMin + look.gapXMax);
    GameObject* obj = GameObject::Create(name);
    obj->transform.localPosition = {kViewLeft - (look.length * 0.5f + kVehicleOffsetMargin),
                                    kVehicleLanes[setting.lane], 0};

    auto* sr = obj->AddComponent<engine::SpriteRenderer>();
    sr->sortingOrder = 6;
    const Vec2 pivot{look.bodyPivot.x + originX * ppu / float(look.body.width), look.bodyPivot.y};
    sr->sprite = MakeSprite(look.body, name + "_body", ppu, pivot);

    // The body's outline lies above the underbody, so a ball rising between
    // the wheels meets it only once it is under the body.
    for (const auto& outline : look.bodyOutline) {
        auto* c = obj->AddComponent<engine::PolygonCollider2D>();
        c->isTrigger = true;
        std::vector<Vec2> pts;
        for (Vec2 p : outline) pts.push_back({p.x - originX, p.y});
        c->SetPoints(std::move(pts));
    }
    auto* body = obj->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::Rigidbody2D::BodyType::Kinematic;

    auto* move = obj->AddComponent<MoveObjects>();
    move->offset = look.length * 0.5f + kVehicleOffsetMargin;
    move->allowFlipY = false;
    move->initialSpeed = setting.speed;
    move->speed = setting.speed;
    move->body2D = body;

    auto* engineSound = obj->AddComponent<engine::AudioSource>();

    // Nutmeg window: where the ball that reaches this lane rises past the
    // wheels untouched, kept symmetric so that it holds in both directions.
    // Nutmeg window: where the ball that reaches this lane rises past the
    // wheels untouched, kept symmetric so that it holds in both directions.
    // xMin and xMax are for a typical kick's ball; each ball in play is
    // judged for its own drawn size and place (NutmegWindow).
    float left = -1e9f, right = 1e9f;
    const float clear = look.wheelRadius + BallRadiusAt(kVehicleLanes[setting.lane]) + kWheelClearance;
    for (Vec2 w : look.wheelPositions) {
        const float x = w.x - originX;
        if (x < 0) left = std::max(left, x + clear);
        else right = std::min(right, x - clear);
    }
    const float half = std::max(0.0f, std::min(-left, right));

    auto* car = obj->AddComponent<CarManager>();
    car->xMin = -half;
    car->xMax = half;
    for (Vec2 w : look.wheelPositions) car->wheelCentres.push_back({w.x - originX, w.y});
    car->wheelRadius = look.wheelRadius;
    car->wheelClearance = kWheelClearance;
    car->audioSource = engineSound;
    car->audioStorage = {setting.engineSound(), kEngineVolume};
    car->moveObjects = move;

    const engine::SpritePtr wheelSprite = MakeSprite(look.wheel, name + "_wheel", ppu, {0.5f, 0.5f});
    for (std::size_t i = 0; i < look.wheelPositions.size(); ++i) {
        GameObject* wheel = GameObject::Create("wheel" + std::to_string(i), &obj->transform);
        const Vec2 w = look.wheelPositions[i];
        wheel->transform.localPosition = {w.x - originX, w.y, 0};
        auto* wsr = wheel->AddComponent<engine::SpriteRenderer>();
        wsr->sprite = wheelSprite;
        wsr->sortingOrder = 7;
        auto* wc = wheel->AddComponent<engine::CircleCollider2D>();
        wc->isTrigger = true;
        wc->radius = look.wheelRadius;
        auto* tyre = wheel->AddComponent<Tyre>();
        // Rolling without slipping: one turn per circumference travelled.
        tyre->speed = 2.0f * engine::kPi * look.wheelRadius / setting.speed;
        tyre->audioSource = wheel->AddComponent<engine::AudioSource>();
        tyre->audioStorage = {art::sounds::TyreHit(), kTyreHitVolume};
    }
    Marker("nutmegMarker", obj, {0, look.gapTop * 0.5f});
    return obj;
}

}  // namespace field

void BuildGameField(GameManagerGM* manager) {
    const float ppu = GameArtPixelsPerUnit();
    field::BuildBackground(ppu);
    // A load without a preload (a scene started directly) still makes the
    // missing walkers side by side.
    field::PrepareWalkers(ppu);
    for (int i = 0; i < 8; ++i) {
        engine::GameObject* w = field::BuildWalker(i, ppu);
        if (manager) manager->playerManagers.push_back(w->GetComponent<PlayerManager>());
        w->SetActive(false);
    }
    for (int k = 0; k < field::kVehicleCount; ++k) {
        engine::GameObject* v = field::BuildVehicle(k, ppu);
        if (manager) manager->carManagers.push_back(v->GetComponent<CarManager>());
        v->SetActive(false);
    }
}

void PreloadGameField(const std::function<void(float)>& report) {
    const float ppu = GameArtPixelsPerUnit();
    // All of it is kept for the process: once made at a size, nothing to do.
    static std::mutex preparedMutex;
    static std::set<float> prepared;
    {
        std::lock_guard lock(preparedMutex);
        if (prepared.count(ppu)) {
            report(1.0f);
            return;
        }
    }
    // Everything slow that the game's build asks for, side by side: the
    // walkers (from the art cache, or drawn), the vehicles' art and engine
    // sounds, the street looks, and the field's and the game manager's sounds.
    std::vector<std::function<void()>> jobs = field::WalkerJobs(ppu);
    for (const field::VehicleSetting& v : field::kVehicles)
        jobs.push_back([&v, ppu] {
            field::VehicleArtFor(v.kind, ppu);
            v.engineSound();
        });
    for (int look = 0; look < art::StreetLooks(); ++look) jobs.push_back([look, ppu] { art::MakeStreet(look, ppu); });
    namespace s = art::sounds;
    for (auto* sound : {&s::Bonus, &s::LowBalls, &s::SuccessNutmeg, &s::Swipe, &s::MultiNutmeg, &s::Footsteps, &s::Hit1,
                        &s::Hit2, &s::Hit3, &s::TyreHit})
        jobs.push_back([sound] { sound(); });
    engine::RunSideBySide(jobs, [&](int done, int total) { report(total ? float(done) / float(total) : 1.0f); });
    std::lock_guard lock(preparedMutex);
    prepared.insert(ppu);
}
