#include "tutorial/FootballSpawnerTutorial.h"

#include "engine/GameObject.h"
#include "tutorial/FootballHandlerTutorial.h"
#include "tutorial/TutorialManager.h"

void FootballSpawnerTutorial::OnSwipeEnabled() {
    if (gotoStep2) return;
    gotoStep2 = true;
    if (TutorialManager* tutorial = TutorialManager::Instance.get()) tutorial->Step2();
}

void FootballSpawnerTutorial::Kick(engine::Vec3 direction) {
    if (engine::GameObject* ball = MakeBall())
        if (auto* handler = ball->GetComponent<FootballHandlerTutorial>()) {
            handler->SetDirection(direction);
            handler->SetSpeed(PlayerSpeed);
        }
    if (gotoStep3) return;
    gotoStep3 = true;
    if (TutorialManager* tutorial = TutorialManager::Instance.get()) tutorial->Step3();
}
