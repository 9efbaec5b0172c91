/*
 * Fills the profile screen at each opening: the name and the ball count are written at once, the
 * picture by a callback. With no sign-in controller or no start menu, the texts that depend on it
 * keep what they had.
 */
#include "frontend/ProfilePanel.h"

#include <string>

#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "frontend/StartScreen.h"
#include "online/FirebaseManager.h"

void ProfilePanel::OnEnable() {
    if (auto* firebase = Tolvar::FirebaseManager::Instance.get()) {
        // The callback may run after the panel is gone, so it looks the panel up again through
        // this Ref.
        engine::Ref<ProfilePanel> self = this;
        // The picture may come now, later, or never; each delivery is shown.
        firebase->GetProfileSprite([self](engine::TexturePtr picture) {
            ProfilePanel* panel = self.get();
            if (!panel || !picture) return;
            if (auto* image = panel->profileImage.get()) {
                image->texture = std::move(picture);
                image->color = engine::Color::White();
            }
        });
        if (auto* t = username.get()) t->text = firebase->GetUserName();
    }
    if (auto* menu = StartScreen::Instance.get())
        if (auto* t = ballsCount.get()) t->text = std::to_string(menu->gameData.TotalBallInStock);
}

void ProfilePanel::OnLogoutButtonClicked() {
    if (auto* firebase = Tolvar::FirebaseManager::Instance.get()) firebase->Logout();
}
