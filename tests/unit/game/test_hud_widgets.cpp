// The message popup and the blinking hint.
#include "art/Sounds.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "frontend/MessagePanel.h"
#include "frontend/UseMeText.h"
#include "engine/Input.h"
#include "test_hud_fixture.h"

using namespace hud_test;

namespace {

class HudWidgetTest : public HudTest {};

TEST_F(HudWidgetTest, MessagePanelShowsTheBagOnlyWhenAsked) {
    Load();
    auto* go = engine::GameObject::FindIncludingInactive("messagePanel");
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->activeSelf()) << "hidden until a caller shows it";
    auto* popup = go->GetComponent<MessagePanel>();
    ASSERT_NE(popup, nullptr);

    struct Step {
        // Chooses the overload: with false only the message is passed, and isBallBag and total are
        // not used.
        bool withBag;
        bool isBallBag;
        int total;
        const char* message;
        bool bagShown;
        const char* ballText;
    };
    // The steps run in order on one popup and build on each other. The second passes no total, so
    // the "+0" of the first stays behind the hidden bag. The fourth hides the bag too but still
    // writes "+25", so the text follows the total and not the bag.
    const Step steps[] = {
        {true, true, 0, "Added to ball bag", true, "+0"},
        {false, false, 0, "Unfortunately, no ads are available at this point", false, "+0"},
        {true, true, 50, "Added to the ball bag", true, "+50"},
        {true, false, 25, "Not enough balls! You need atleast 10 balls in the ball bag", false, "+25"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        if (s.withBag) popup->SetMessage(s.message, s.isBallBag, s.total);
        else popup->SetMessage(s.message);
        EXPECT_EQ(popup->messageText->text, s.message);
        EXPECT_EQ(popup->ballBag->activeSelf(), s.bagShown);
        EXPECT_EQ(popup->ballText->text, s.ballText);
    }

    // Shown before the search, because the close control is inactive along with its popup and Find
    // is not the variant that includes inactive objects.
    go->SetActive(true);
    auto* close = engine::GameObject::Find("closeButton");
    ASSERT_NE(close, nullptr);
    const engine::Vec2 at = engine::UI::CenterOf(close);
    engine::Input::PointerPress(at);
    engine::Engine::Frame(1 / 60.f);
    engine::Input::PointerRelease(at);
    engine::Engine::Frame(1 / 60.f);
    engine::Engine::Frame(1 / 60.f);
    EXPECT_FALSE(go->activeSelf()) << "the close control hides the popup";
}

TEST_F(HudWidgetTest, MessagePanelCloseClicksOnlyWithSoundOn) {
    Load();
    auto* go = engine::GameObject::FindIncludingInactive("messagePanel");
    ASSERT_NE(go, nullptr);
    auto* popup = go->GetComponent<MessagePanel>();
    ASSERT_NE(popup, nullptr);
    // The clip's name is taken from the sound itself, so renaming the clip does not break the
    // count.
    const std::string click = art::sounds::ButtonClick()->name;
    auto clicks = [&] {
        int n = 0;
        for (const auto& r : engine::Audio::History())
            if (r.clipName == click) ++n;
        return n;
    };
    go->SetActive(true);  // the close control is only there while the popup shows
    // Both checks compare with this count, so clicks played earlier do not matter.
    const int before = clicks();
    popup->PlayButtonSound();
    EXPECT_EQ(clicks(), before + 1);
    // The count must stay at one more than before: the first call clicked and the second adds
    // nothing.
    SoundManager::SetSound(false);
    popup->PlayButtonSound();
    EXPECT_EQ(clicks(), before + 1) << "silent while sound is off";
}

TEST_F(HudWidgetTest, HintBlinksWhileShownAndStopsWhenHidden) {
    Load();
    engine::GameObject* hint = panel->UsemeTextObject.get();
    ASSERT_NE(hint, nullptr);
    auto* use = hint->GetComponent<UseMeText>();
    ASSERT_TRUE(use && use->rectTransform && use->textTransform);
    auto* pic = use->rectTransform.get();
    auto* text = use->textTransform->gameObject()->GetComponent<engine::Text>();

    hint->SetActive(true);
    // Checked before any frame runs, so the animation has to start as the object is switched on.
    EXPECT_TRUE(engine::Tweens::IsTweening(pic));
    EXPECT_TRUE(engine::Tweens::IsTweening(use->textTransform.get()));
    Advance(0.25);
    EXPECT_LT(text->color.g, 0.99f) << "the text turns toward red";
    EXPECT_GT(pic->anchoredPosition.y, 0.5f) << "the picture bobs up";

    // Hiding must end both tweens at once; one left running would go on moving a hidden picture.
    hint->SetActive(false);
    EXPECT_FALSE(engine::Tweens::IsTweening(pic));
    EXPECT_FALSE(engine::Tweens::IsTweening(use->textTransform.get()));
    // The picture need not return to its rest position, it only has to stay where it was when the
    // hint was hidden.
    const float frozen = pic->anchoredPosition.y;
    Advance(0.2);
    EXPECT_FLOAT_EQ(pic->anchoredPosition.y, frozen);

    hint->SetActive(true);
    EXPECT_TRUE(engine::Tweens::IsTweening(pic)) << "showing it again restarts the blinking";
}

}  // namespace
