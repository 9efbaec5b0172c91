#include "screens/NutmegBurst.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "game/SoundManager.h"

namespace {

float EaseOut(float k) { return 1 - (1 - k) * (1 - k); }

}  // namespace

void NutmegBurst::Show(engine::Vec2 at, int points) {
    Slot* slot = nullptr;
    for (Slot& s : slots) {
        if (!s.root) continue;
        if (s.t < 0) {
            slot = &s;
            break;
        }
        if (!slot || s.t > slot->t) slot = &s;
    }
    if (!slot) return;
    slot->root->anchoredPosition = {at.x, std::max(at.y, lowestY)};
    if (slot->numberText) {
        // Set only when it changes: "+1" is the usual one, made with the HUD.
        const std::string text = "+" + std::to_string(points);
        if (slot->numberText->text != text) slot->numberText->text = text;
    }
    slot->t = 0;
    Pose(*slot);
    slot->root->gameObject()->SetActive(true);
    if (SoundManager::Sound() && source && cheer.audio) cheer.PlayOn(*source);
}

int NutmegBurst::Showing() const {
    return int(std::count_if(slots.begin(), slots.end(), [](const Slot& s) { return s.root && s.t >= 0; }));
}

void NutmegBurst::Update() {
    for (Slot& s : slots) {
        if (!s.root || s.t < 0) continue;
        s.t += engine::Time::deltaTime;
        if (s.t >= kSeconds) {
            s.t = -1;
            s.root->gameObject()->SetActive(false);
            continue;
        }
        Pose(s);
    }
}

// The burst pops out to full size in the first third and fades over the
// rest; the number rises all the way and fades in the last third.
void NutmegBurst::Pose(Slot& s) const {
    const float k = std::clamp(s.t / kSeconds, 0.0f, 1.0f);
    const float pop = EaseOut(std::min(1.0f, k * 3));
    if (s.burst) {
        const float size = 0.45f + 0.75f * pop;
        s.burst->transform()->localScale = {size, size, 1};
        s.burst->color.a = k < 0.33f ? 1.0f : 1.0f - (k - 0.33f) / 0.67f;
    }
    if (s.number) {
        s.number->anchoredPosition.y = 20 + kRise * EaseOut(k);
        const float a = k < 0.66f ? 1.0f : 1.0f - (k - 0.66f) / 0.34f;
        if (s.numberText) s.numberText->color.a = a;
    }
}
