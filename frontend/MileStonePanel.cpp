#include "frontend/MileStonePanel.h"

#include <cstdint>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameConstants.h"

namespace {

constexpr int kFirstClaim = 25000;
constexpr int kLastMilestone = 100000;

void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (auto* go = obj.get()) go->SetActive(shown);
}

/// The milestone a total counts toward, and the claim key of the milestone
/// it has passed (none below the first claim). Totals above the last
/// milestone have no target.
struct Tier {
    int target = 0;
    const char* claimedKey = nullptr;
};

Tier TierFor(int t) {
    if (t <= 10000) return {10000, nullptr};
    // Between the first two milestones the total is on its way to the first
    // claim: it shows that progress rather than a completed milestone.
    if (t < kFirstClaim) return {kFirstClaim, nullptr};
    if (t == kFirstClaim) return {kFirstClaim, PrefKeys::high25000};
    if (t <= 50000) return {50000, PrefKeys::high25000};
    if (t <= kLastMilestone) return {kLastMilestone, PrefKeys::high50000};
    return {};
}

void MarkClaimed(const char* key) {
    if (engine::Prefs::GetInt(key, 0) != 1) engine::Prefs::SetInt(key, 1);
}

}  // namespace

// --- Texts ---

std::string MileStonePanel::PercentageFor(int total) {
    const Tier tier = TierFor(total);
    if (tier.target == 0) return "Milestone Completed!";
    int p = 100 - int(std::int64_t(100) * total / tier.target);
    if (p == 0) p = 100;
    return std::to_string(p) + "% left to achieve your next milestone";
}

std::string MileStonePanel::MyEscapeURL(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        const bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                          b == '_' || b == '.' || b == '*';
        if (keep) {
            out += ch;
        } else if (b == ' ') {
            out += '+';
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        }
    }
    // A "+" of the input was escaped above, so every "+" left is a blank.
    std::string spaced;
    spaced.reserve(out.size() + out.size() / 2);
    for (const char ch : out) {
        if (ch == '+')
            spaced += "%20";
        else
            spaced += ch;
    }
    return spaced;
}

std::string MileStonePanel::ClaimLink(const std::string& address, int total, const std::string& name) {
    const std::string subject = MyEscapeURL("Milestone achieved");
    const std::string body = MyEscapeURL(
        "Congrats" + name + ". You have achieved the milestone score of " + std::to_string(total) +
        " You can claim your free goodie by just sending this email. \n Please note Zorvik productions would verify "
        "your score and be in touch with you in less than 7 working days.");
    return "mailto:" + address + "?subject=" + subject + "&body=" + body;
}

// --- Lifecycle ---

void MileStonePanel::Start() {
    const int t = engine::Prefs::GetInt(PrefKeys::highscore, 0);
    if (auto* text = highScoreText.get()) text->text = "TotalScore: " + std::to_string(t);
    if (auto* s = slider.get()) s->SetValueWithoutNotify(float(t));
    auto* button = claimButton.get();
    if (button) button->interactable = t >= kFirstClaim;
    const Tier tier = TierFor(t);
    if (tier.target == 0) {
        if (button) button->interactable = false;
        SetShown(claim, true);
    } else if (tier.claimedKey) {
        // A passed milestone: the claimed marker says whether it was claimed.
        SetShown(claim, engine::Prefs::GetInt(tier.claimedKey, 0) == 1);
    }
    if (auto* text = percentageText.get()) text->text = PercentageFor(t);
}

void MileStonePanel::Update() {
    const auto* button = claimButton.get();
    const bool offered = button && button->interactable;
    if (auto* dot = redIxon.get(); dot && dot->activeSelf() != offered) dot->SetActive(offered);
}

void MileStonePanel::OnDisable() {
    if (auto* scene = engine::SceneManager::ActiveScene()) {
        for (const auto& obj : scene->objects())
            if (auto* dot = obj->GetComponent<MileStoneRedimage>(); dot && obj->activeInHierarchy()) dot->Check();
    }
}

// --- Buttons ---

void MileStonePanel::SendEmail() {
    const int t = engine::Prefs::GetInt(PrefKeys::highscore, 0);
    if (t < kFirstClaim) return;
    engine::Platform::OpenURL(ClaimLink(claimAddress, t, engine::Prefs::GetString(PrefKeys::displayname, "Guest")));
    // The claim counts whether or not a mail app took the link: the game
    // cannot see what happens to it.
    if (auto* button = claimButton.get()) button->interactable = false;
    SetShown(redIxon, false);
    SetShown(claim, true);
    MarkClaimed(PrefKeys::high25000);
    if (t >= 50000) MarkClaimed(PrefKeys::high50000);
    if (t >= 75000) MarkClaimed(PrefKeys::high75000);
    if (t >= kLastMilestone) MarkClaimed(PrefKeys::high100000);
}

void MileStonePanel::OnHelpButtonClicked() { SetShown(messagePanel, true); }

void MileStoneRedimage::OnEnable() { Check(); }

void MileStoneRedimage::Check() {
    gameObject()->SetActive(engine::Prefs::GetInt(PrefKeys::highscore, 0) > kFirstClaim - 1);
}
