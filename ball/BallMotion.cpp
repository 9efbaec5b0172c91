/*
 * Gathers the walkers a ball may nutmeg and moves the ball one frame at a time, taking path and
 * scale steps from BallFlight while the caller keeps the running time between frames.
 */
#include "ball/BallMotion.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "field/PlayerManager.h"

namespace Tolvar::Brisko {

namespace {

void CollectActiveWalkers(engine::Scene* scene, std::vector<engine::Ref<PlayerManager>>& out) {
    if (!scene) return;
    for (auto& obj : scene->objects()) {
        if (!obj->activeInHierarchy()) continue;
        for (PlayerManager* w : obj->GetComponents<PlayerManager>()) out.emplace_back(w);
    }
}

void Grow(engine::Transform& tr, float by) {
    tr.localScale = {tr.localScale.x + by, tr.localScale.y + by, tr.localScale.z + by};
}

}  // namespace

std::vector<engine::Ref<PlayerManager>> ActiveWalkers() {
    std::vector<engine::Ref<PlayerManager>> out;
    CollectActiveWalkers(engine::SceneManager::ActiveScene(), out);
    engine::Scene* persistent = engine::SceneManager::PersistentScene();
    // When the persistent scene is also the active one, a second pass would list its walkers
    // twice.
    if (persistent != engine::SceneManager::ActiveScene()) CollectActiveWalkers(persistent, out);
    return out;
}

engine::Vec3 StepOnCurve(engine::Transform& ball, const BallFlight& flight, float& fTime, float dt) {
    // Advanced before the point is taken, the same order as FirstReaching, so predicted and flown
    // frames match.
    fTime += flight.Advance(dt);
    const engine::Vec3 p = flight.PointAt(fTime);
    Grow(ball, -flight.ShrinkStep(dt));
    ball.SetPosition(p);
    return p;
}

void StepDeviated(engine::Transform& ball, const BallFlight& flight, float& dTime, float dt) {
    dTime += dt;
    const engine::Vec2 d = flight.DeviatedOffset(dTime);
    const engine::Vec3 p = ball.position();
    // The offset adds to the current position, but depth is replaced: d.y of -0.2 gives z 0.2.
    ball.SetPosition({p.x + d.x, p.y + d.y, -d.y});
    Grow(ball, flight.GrowStep(dt));
}

}  // namespace Tolvar::Brisko
