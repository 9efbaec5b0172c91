/*
 * Takes down the panel's red marker, at creation while the `off` preference is 0 or unset and on a
 * link click, before the clicked address is opened.
 */
#include "frontend/MerchPanel.h"

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "game/GameConstants.h"

namespace {

void Hide(const engine::Ref<engine::GameObject>& obj) {
    if (auto* go = obj.get()) go->SetActive(false);
}

}  // namespace

void MerchPanel::OnCreate() {
    if (engine::Prefs::GetInt(PrefKeys::off, 0) == 0) Hide(redIcon);
}

void MerchPanel::OnBuyButtonClicked(const std::string& url) {
    Hide(redIcon);
    if (url.empty()) return;
    engine::Platform::OpenURL(url);
}
