#include "tutorial/FootballHandlerTutorial.h"

#include "ball/BallMotion.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics2D.h"
#include "field/PlayerManager.h"
#include "tutorial/TutorialManager.h"

using Tolvar::Brisko::BallFlight;

BallFlight FootballHandlerTutorial::Flight() const {
    return {.origin = startPosition,
            .direction = _direction.xy(),
            .speed = _speed,
            .gravity = engine::Physics2D::gravity.Length(),
            .shrinkRate = kShrinkRate,
            .growRate = kGrowRate};
}

void FootballHandlerTutorial::OnCreate() { playerManager = Tolvar::Brisko::ActiveWalkers(); }

void FootballHandlerTutorial::Start() {
    startPosition = transform()->position();
    engine::GameObject::Destroy(gameObject(), BallFlight::kLifetimeSeconds);
}

void FootballHandlerTutorial::Update() {
    if (move) SetFootballDirection();
    else Tolvar::Brisko::StepDeviated(*transform(), Flight(), dTime, engine::Time::deltaTime);
}

void FootballHandlerTutorial::DeviateBall() {
    _direction = -_direction;
    move = false;
}

void FootballHandlerTutorial::SetFootballDirection() {
    const engine::Vec3 ball = Tolvar::Brisko::StepOnCurve(*transform(), Flight(), fTime, engine::Time::deltaTime);
    // Switched off, but this frame's test still runs: a ball that leaves the
    // top in the frame it reaches the walker's line still counts.
    if (ball.y > kFieldTop) gameObject()->SetActive(false);
    if (passCounter > 0) return;

    for (auto& ref : playerManager) {
        PlayerManager* w = ref.get();
        if (!w || ball.z < w->zHeight) continue;
        ++passCounter;
        engine::Transform* marker = w->transform()->GetChild(2);
        if (!marker) continue;
        const float d = marker->position().x - ball.x;
        if (d < w->xMin || d > w->xMax) continue;

        isPassThroughPlayer = true;
        w->totalNutmegInOneSidedWalk += 1;
        w->FadeOutCharacter();
        if (TutorialManager* tutorial = TutorialManager::Instance.get()) {
            if (tutorial->audioSource) tutorial->audioSource->Play();
            tutorial->Step4();
        }
        return;
    }
}
