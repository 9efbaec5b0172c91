// The moment of a nutmeg on the HUD (burst, rising "+1", cheer), the miss
// sound, and counters that stay readable: the bag's "+N" beside its count,
// two digits in the hand.
#include <algorithm>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "scenes/GameField.h"
#include "screens/NutmegBurst.h"
#include "test_hud_fixture.h"

using namespace hud_test;

namespace {

// Looks through everything played since the history was last cleared, so a caller that means one
// particular moment clears it first.
bool Played(const std::string& clip) {
    const auto& h = engine::Audio::History();
    return std::any_of(h.begin(), h.end(), [&](const engine::Audio::PlayRecord& r) { return r.clipName == clip; });
}

// Strict comparisons, so rectangles that only touch do not overlap: one from 0 to 10 and one
// starting at 10 give false.
bool Overlap(engine::Rect a, engine::Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The component must sit on a UI object; the RectTransform is used without a check.
engine::Rect RectOf(engine::Component* c) {
    return c->gameObject()->GetComponent<engine::RectTransform>()->WorldRect();
}

class HudFeelTest : public HudTest {};

// Where the nutmeg happened (a walker lane, a vehicle lane, just above the
// kick line): the burst is centred there, or lifted clear of the kick line.
struct BurstCase {
    // Also becomes the last part of the test's name, where gtest accepts only letters, digits and
    // underscores.
    const char* name;
    // In world units; the test turns it into a place on the canvas through the main camera.
    engine::Vec3 at;
    bool lifted;
};

class NutmegBurstTest : public HudTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(NutmegBurstTest, BurstAndRisingNumberAtThePlaceOverInWellUnderASecond) {
    const BurstCase& c = GetParam();
    ASSERT_NE(Start(), nullptr);
    NutmegBurst* burst = panel->nutmegBurst.get();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->Showing(), 0);
    panel->ShowNutmegAt(c.at);
    ASSERT_EQ(burst->Showing(), 1);
    // A slot is in use while its t is 0 or more; idle slots hold a negative value.
    for (const auto& s : burst->slots) {
        if (s.t >= 0) {
            EXPECT_TRUE(s.root->gameObject()->activeSelf()) << "drawn";
        }
    }
    EXPECT_TRUE(Played("NutmegCheer"));

    const NutmegBurst::Slot* slot = nullptr;
    for (const auto& s : burst->slots)
        if (s.t >= 0) slot = &s;
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->numberText->text, "+1");
    const engine::Vec3 screen = engine::Camera::main()->WorldToScreenPoint(c.at);
    const engine::Vec2 pos = slot->root->anchoredPosition;
    // The canvas has its origin in the middle of a 1080 by 1920 screen and its y axis points up,
    // while screen y is measured downward here. A screen point of (640, 760) is therefore expected
    // at (100, 200).
    EXPECT_NEAR(pos.x, screen.x - 540, 1);
    if (c.lifted) EXPECT_GT(pos.y, 960 - screen.y + 1);
    else EXPECT_NEAR(pos.y, 960 - screen.y, 1);
    // Never over the kick line: the burst's lowest edge at its largest.
    const float kickY = 960 - engine::Camera::main()->WorldToScreenPoint({0, field::kKickLineY, 0}).y;
    // At its largest the burst reaches 120 * 1.2 = 144 below its centre. That edge has to stay
    // more than 120 above the kick line, so the centre lies more than 264 above it.
    EXPECT_GT(pos.y - 120 * 1.2f, kickY + 120) << "clear of the kick line and the ball on it";

    const float startY = slot->number->anchoredPosition.y;
    Advance(0.3);
    EXPECT_EQ(burst->Showing(), 1);
    EXPECT_GT(slot->number->anchoredPosition.y, startY + 40) << "the number rises";
    // 0.65 s after the start, just past the burst's 0.6 s.
    Advance(0.35);
    EXPECT_EQ(burst->Showing(), 0) << "over in 0.6 s";
    EXPECT_FALSE(slot->root->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Places, NutmegBurstTest,
                         ::testing::Values(BurstCase{"WalkerLane", {0.4f, 1.1f, 0}, false},
                                           BurstCase{"VehicleLane", {-1.0f, -1.2f, 0}, false},
                                           BurstCase{"NearTheKickLine", {0.0f, -3.2f, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudFeelTest, BurstsOverlapAndTheOldestMakesWayWhenAllShow) {
    ASSERT_NE(Start(), nullptr);
    NutmegBurst* burst = panel->nutmegBurst.get();
    // One burst more than there are slots, 0.05 s apart. The spacing is short against the 0.6 s a
    // burst lasts, so the last one comes while the others still show and has to take over a slot.
    for (int i = 0; i < NutmegBurst::kSlots + 1; ++i) {
        panel->ShowNutmegAt({-1.0f + 0.5f * float(i), 1.1f, 0});
        Advance(0.05);
    }
    EXPECT_EQ(burst->Showing(), NutmegBurst::kSlots);
    // Longer than a whole burst, so even the newest one has ended.
    Advance(0.7);
    EXPECT_EQ(burst->Showing(), 0);
}

TEST_F(HudFeelTest, MissSoundIsNoneOfTheHitSounds) {
    ASSERT_NE(Start(), nullptr);
    // Cleared so that the miss must be the one and only sound in the history.
    engine::Audio::ClearHistory();
    panel->ShowMissAt({0, 3.6f, 0});
    ASSERT_EQ(engine::Audio::History().size(), 1u);
    const std::string miss = engine::Audio::History().front().clipName;
    EXPECT_EQ(miss, "MissAww");
    for (const char* hit : {"Hit1", "Hit2", "Hit3", "TyreHit", "SuccessNutmeg", "NutmegCheer"}) EXPECT_NE(miss, hit);
    // With sound off nothing may be played at all, so the history has to stay empty.
    SoundManager::SetSound(false);
    engine::Audio::ClearHistory();
    panel->ShowMissAt({0, 3.6f, 0});
    EXPECT_TRUE(engine::Audio::History().empty()) << "sound off";
}

TEST_F(HudFeelTest, BagBonusMovesBesideTheCountNeverOverIt) {
    ASSERT_NE(Start(), nullptr);
    // The bag's count comes first and the hand's second. Three digits make the count wide, which
    // leaves the bonus less room beside it.
    panel->SetBallsText(123, 1);
    panel->SetStockBonusText(8);
    engine::RectTransform* bonus = panel->stockBonusText.get();
    const engine::Rect count = RectOf(panel->stockBallBagText.get());
    const engine::Rect bag = panel->stockBallBagImage->WorldRect();
    // Follows the pop-up along its way: 16 looks, 0.09 s apart, the last at 1.35 s. It must still
    // be showing at each of them, or the overlap checks would pass without testing anything.
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(bonus->gameObject()->activeSelf()) << i;
        const engine::Rect shown = bonus->WorldRect();
        EXPECT_FALSE(Overlap(shown, count)) << "over the count at step " << i;
        EXPECT_FALSE(Overlap(shown, bag)) << "over the bag at step " << i;
        Advance(0.09);
    }
}

TEST_F(HudFeelTest, HandCountOfTwoDigitsFitsBesideThePicture) {
    ASSERT_NE(Start(), nullptr);
    // One digit, two digits and the largest number of two digits.
    for (int hand : {9, 12, 99}) {
        panel->SetBallsText(0, hand);
        engine::Text* text = panel->handBallBagText.get();
        const engine::Rect box = RectOf(text);
        // Left-aligned: drawn from the box's left edge over its preferred width.
        const float width = text->PreferredSize().x;
        EXPECT_LE(width, box.width) << text->text;
        // The right edge of the drawn digits must end before the left edge of the hand picture,
        // even where the box itself has room to spare.
        EXPECT_LT(box.x + width, panel->handBallBagImage->WorldRect().x) << text->text << " runs under the hand";
    }
}

// The first frame drawn (the scene is built and drawn before any start-up
// step runs) shows the finished counters, over the opening fade.
TEST_F(HudFeelTest, FirstFrameDrawnShowsTheFinishedCounters) {
    SaveBag(37);
    ASSERT_NE(Load(), nullptr);  // built and enabled; no frame has run
    EXPECT_EQ(panel->stockBallBagText->text, "37");
    EXPECT_EQ(panel->handBallBagText->text, "x1");
    engine::Transform* fade = &panel->fadeImage->gameObject()->transform;
    ASSERT_TRUE(panel->fadeImage->gameObject()->activeSelf());
    for (engine::Component* piece : {static_cast<engine::Component*>(panel->handBallBagText.get()),
                                     static_cast<engine::Component*>(panel->stockBallBagText.get()),
                                     static_cast<engine::Component*>(panel->scoreText.get())}) {
        // Sibling indices can only be compared under one parent, so this climbs from the counter
        // to the ancestor that shares the fade's parent. A higher index is drawn later and so on
        // top.
        engine::Transform* t = &piece->gameObject()->transform;
        while (t->parent() && t->parent() != fade->parent()) t = t->parent();
        EXPECT_GT(t->GetSiblingIndex(), fade->GetSiblingIndex()) << piece->gameObject()->name << " drawn over the fade";
    }
    // The start-up steps have run by now and must leave the same numbers, so the player sees no
    // jump from a placeholder.
    Advance(0.5);
    EXPECT_EQ(panel->stockBallBagText->text, "37");
    EXPECT_EQ(panel->handBallBagText->text, "x1");
}

}  // namespace

