/*
 * Builds walkers, vehicles and balls from engine components, and the scenes that hold them, so
 * that tests can drive them frame by frame. A test fills in a def with the values it cares about,
 * and the matching Make function wires up sprites, colliders, body, movement and sounds and
 * returns the component under test. Walkers and vehicles are made inside the build callback of
 * LoadBare or LoadWithManager; balls can be added once the scene runs. FieldTest adds physics and
 * a fixed random seed to the core fixture. Losses are counted down from a hand that
 * LoadWithManager fills last.
 */
#pragma once
// Light stand-ins for the field's actors (boxes for outlines, 1x1 sprites)
// on top of the game core scene, so movement, walker and vehicle rules run
// without drawing any art.
#include <gtest/gtest.h>

#include <string>

#include "GameCoreFixture.h"
#include "ball/FootballHandler.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "art/Sounds.h"
#include "field/CarManager.h"
#include "field/MoveObjects.h"
#include "field/PlayerManager.h"
#include "field/Tyre.h"
#include "uikit/ScreenKit.h"

namespace field_test {

using engine::GameObject;
using engine::Vec2;
using Tolvar::Brisko::FootballHandler;

// Each call makes a new sprite, so tests can tell animation and stumble frames apart by comparing
// pointers although they look the same.
inline engine::SpritePtr DotSprite(const std::string& name) {
    engine::Image img(1, 1);
    img.rgba = {255, 255, 255, 255};
    return engine::Sprite::Make(engine::Texture::FromImage(img, name), 100);
}

// Corners run counter-clockwise from the lower left, provided x0 < x1 and y0 < y1.
inline std::vector<Vec2> Box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

/// A camera whose view is x in [-3, 3] (offset tests) or the game's.
inline void MakeCamera(float halfWidth) {
    // The orthographic size is half the view's height and aspect is width over height, so a half
    // width of 3 at an aspect of 0.5 needs a size of 6.
    kit::MainCamera()->orthographicSize = halfWidth / engine::Camera::aspect;
}

struct WalkerDef {
    std::string name = "walker";
    int index = 0;
    float y = 1.0f;
    float speed = 1.0f;
    // How far outside the view the walker turns or re-enters: with a view of -3 to 3, an offset of
    // 2 puts the ends at -5 and 5.
    float offset = 1.0f;
    bool allowFlipY = true;
    // At least 1, since MakeWalker takes the first animation sprite as the one to show.
    int frames = 3;
    int stumbles = 2;
    float fps = 20;
};

/// A walker with a 0.4 x 1.2 box outline per frame and three children.
inline PlayerManager* MakeWalker(const WalkerDef& d) {
    GameObject* obj = GameObject::Create(d.name);
    obj->transform.localPosition = {0, d.y, 0};
    auto* sr = obj->AddComponent<engine::SpriteRenderer>();
    // One collider for each animation frame, all with the same outline, so a hit does not depend
    // on which frame is showing. The feet are at the object's origin.
    for (int i = 0; i < d.frames; ++i) {
        auto* c = obj->AddComponent<engine::PolygonCollider2D>();
        c->SetPoints(Box(-0.2f, 0, 0.2f, 1.2f));
    }
    auto* body = obj->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::Rigidbody2D::BodyType::Kinematic;
    auto* move = obj->AddComponent<MoveObjects>();
    move->offset = d.offset;
    move->allowFlipY = d.allowFlipY;
    // Both are set because the walker takes its speed from initialSpeed again after a stop.
    move->initialSpeed = move->speed = d.speed;
    auto* steps = obj->AddComponent<engine::AudioSource>();
    steps->clip = art::sounds::Footsteps();
    steps->loop = true;
    auto* hit = obj->AddComponent<engine::AudioSource>();
    auto* w = obj->AddComponent<PlayerManager>();
    w->index = d.index;
    w->zHeight = d.y;
    // The window is 0.2 wide inside an outline of 0.4, so a ball can touch the walker outside it.
    w->xMin = -0.1f;
    w->xMax = 0.1f;
    w->FPS = d.fps;
    for (int i = 0; i < d.frames; ++i) w->animationSprites.push_back(DotSprite(d.name + "w" + std::to_string(i)));
    for (int i = 0; i < d.stumbles; ++i) w->stumbleSprites.push_back(DotSprite(d.name + "s" + std::to_string(i)));
    sr->sprite = w->animationSprites[0];
    w->footStepSource = steps;
    w->hitSource = hit;
    // A single sound, so there is no choice between hits; hitSource itself is given no clip here.
    w->HitAudios = {{art::sounds::Hit1(), 0.9f}};
    for (const char* n : {"a", "b", "nutmegMarker"}) GameObject::Create(n, &obj->transform);
    return w;
}

struct VehicleDef {
    std::string name = "vehicle";
    float y = -1.0f;
    float speed = 1.0f;
    float offset = 1.5f;
    float xMin = -0.3f, xMax = 0.3f;
};

/// A vehicle: a 2 x 0.6 body box from 0.4 up, two wheels at x = +-0.8.
inline CarManager* MakeVehicle(const VehicleDef& d) {
    GameObject* obj = GameObject::Create(d.name);
    obj->transform.localPosition = {0, d.y, 0};
    auto* sr = obj->AddComponent<engine::SpriteRenderer>();
    sr->sprite = DotSprite(d.name + "body");
    // The wheels have their centres at 0.2 and a radius of 0.2, so their tops meet the body's
    // underside at 0.4 without reaching into it.
    obj->AddComponent<engine::PolygonCollider2D>()->SetPoints(Box(-1, 0.4f, 1, 1.0f));
    obj->AddComponent<engine::Rigidbody2D>()->bodyType = engine::Rigidbody2D::BodyType::Kinematic;
    auto* move = obj->AddComponent<MoveObjects>();
    move->offset = d.offset;
    move->allowFlipY = false;
    move->initialSpeed = move->speed = d.speed;
    auto* car = obj->AddComponent<CarManager>();
    car->xMin = d.xMin;
    car->xMax = d.xMax;
    car->audioSource = obj->AddComponent<engine::AudioSource>();
    car->audioStorage = {art::sounds::EngineVan(), 0.3f};
    for (float x : {-0.8f, 0.8f}) {
        GameObject* wheel = GameObject::Create(x < 0 ? "wheel0" : "wheel1", &obj->transform);
        wheel->transform.localPosition = {x, 0.2f, 0};
        wheel->AddComponent<engine::SpriteRenderer>()->sprite = DotSprite(d.name + "wheel");
        wheel->AddComponent<engine::CircleCollider2D>()->radius = 0.2f;
        auto* t = wheel->AddComponent<Tyre>();
        t->audioSource = wheel->AddComponent<engine::AudioSource>();
        t->audioStorage = {art::sounds::TyreHit(), 0.8f};
    }
    GameObject::Create("nutmegMarker", &obj->transform);
    return car;
}

/// A ball standing still (its flight switched off) unless `fly`.
inline FootballHandler* MakeBall(Vec2 at, float radius = 0.1f, bool fly = false) {
    GameObject* ball = GameObject::Create("ball");
    ball->tag = "Football";
    ball->transform.localPosition = {at.x, at.y, at.y};
    ball->AddComponent<engine::SpriteRenderer>()->sprite = DotSprite("ball");
    auto* body = ball->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::Rigidbody2D::BodyType::Dynamic;
    // The body is dynamic, so without this a ball meant to stand still would fall.
    body->gravityScale = 0;
    ball->AddComponent<engine::CircleCollider2D>()->radius = radius;
    auto* h = ball->AddComponent<FootballHandler>();
    // Only the handler is switched off. The collider and body stay on, so a standing ball can
    // still be hit.
    h->SetEnabled(fly);
    return h;
}

class FieldTest : public gamecore_test::GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        engine::Physics2D::Install();
        // A fixed seed makes the random choices of a test the same in each run; TearDown takes it
        // away again.
        engine::RandomSource::SetSeed(1234);
    }
    void TearDown() override {
        engine::RandomSource::Unseed();
        GameCoreTest::TearDown();
    }

    /// A scene of `build` alone: a camera of half width `halfWidth`, no manager.
    void LoadBare(std::function<void()> build, float halfWidth = 3.0f) {
        // The callback and width are captured by copy because the registered scene can outlive
        // this call.
        engine::SceneManager::Register("FieldBare", [build, halfWidth] {
            MakeCamera(halfWidth);
            build();
        });
        engine::SceneManager::LoadSceneNow("FieldBare");
    }

    /// The core scene plus `build`; the hand is filled so that no loss ends the game.
    GameManagerGM* LoadWithManager(std::function<void(GameManagerGM*)> build) {
        GameManagerGM* m = LoadCore(std::move(build));
        StartUp();
        // Set after StartUp, so that nothing done while starting changes the number Losses counts
        // from.
        m->HandBalls = kHand;
        return m;
    }
    // Needs a scene from LoadWithManager, and holds as long as the test does not change HandBalls
    // itself.
    int Losses() const { return kHand - manager->HandBalls; }

    static constexpr int kHand = 100;
};

}  // namespace field_test
