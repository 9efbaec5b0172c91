// The kit's text field: a click focuses it, typing and backspace change only
// the focused field, a press elsewhere takes the focus, and the window is
// asked for text input only while a field has the focus.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UI.h"
#include "uikit/ScreenKit.h"

namespace {

// Drives two fields on one canvas through the engine's input queue and compares each field's
// stored text with what its text component shows. The two differ while the placeholder or the
// caret is visible. Setup rebuilds the scene for each test, and input is followed by a frame
// before its effect is checked.
constexpr float dt = 1.0f / 60.0f;

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset(true);
        engine::UI::Install();
        // The builder fills in the fixture's pointers, so they are usable only after the load
        // below.
        engine::SceneManager::Register("FieldTest", [this] {
            kit::Node canvas = kit::Canvas("canvas");
            name = canvas.Field("nameField", kit::At(kit::Centre, {0, 300}, {600, 120}), "Your name");
            mail = canvas.Field("mailField", kit::At(kit::Centre, {0, 0}, {600, 120}), "name@example.org");
            name->characterLimit = 5;
        });
        engine::SceneManager::LoadSceneNow("FieldTest");
        engine::Engine::Frame(dt);
    }
    void TearDown() override { engine::Engine::Reset(true); }

    static void Tap(engine::Vec2 p) {
        engine::Input::PointerPress(p);
        engine::Engine::Frame(dt);
        engine::Input::PointerRelease(p);
        engine::Engine::Frame(dt);
    }
    static void Click(const char* object) { Tap(engine::UI::CenterOf(engine::GameObject::Find(object))); }
    static void Type(const std::string& text) {
        engine::Input::TypeText(text);
        engine::Engine::Frame(dt);
    }
    // What the player sees, placeholder and caret included; the value itself is in text.
    static std::string Shown(engine::TextField* f) { return f->textComponent->text; }

    engine::TextField* name = nullptr;
    engine::TextField* mail = nullptr;
};

TEST_F(TextFieldTest, AClickFocusesTheFieldItsTypingGoesThereOnly) {
    EXPECT_EQ(Shown(name), "Your name") << "the placeholder while empty";
    EXPECT_FALSE(engine::Input::TextInputWanted());
    // Typed with no focus, this is dropped rather than held back: the name typed after the click
    // comes out without it.
    Type("lost");
    EXPECT_EQ(name->text, "");
    Click("nameField");
    EXPECT_TRUE(name->IsFocused());
    EXPECT_TRUE(engine::Input::TextInputWanted());
    Type("Zoë");
    EXPECT_EQ(name->text, "Zoë");
    EXPECT_EQ(Shown(name), "Zoë|") << "the caret at the end";
    EXPECT_EQ(mail->text, "");
    Click("mailField");
    EXPECT_FALSE(name->IsFocused());
    EXPECT_EQ(Shown(name), "Zoë");
    Type("z@example.org");
    EXPECT_EQ(mail->text, "z@example.org");
    EXPECT_EQ(name->text, "Zoë");
}

TEST_F(TextFieldTest, BackspaceRemovesWholeCharactersAndTheLimitHolds) {
    Click("nameField");
    Type("Zoë");
    engine::Input::Backspace();
    engine::Engine::Frame(dt);
    EXPECT_EQ(name->text, "Zo") << "the two bytes of the ë go together";
    // The limit counts what is already there: "Zo" leaves room for three more, "rro", and the rest
    // is dropped.
    Type("rro\ns and more");
    EXPECT_EQ(name->text, "Zorro") << "no control characters, at most five letters";
    // Nine backspaces in one frame on five letters: each counts, and the four left over do nothing
    // to an empty field.
    for (int i = 0; i < 9; ++i) engine::Input::Backspace();
    engine::Engine::Frame(dt);
    EXPECT_EQ(name->text, "");
}

TEST_F(TextFieldTest, APressElsewhereEndsTheTyping) {
    Click("nameField");
    // Outside both fields, which span x 240 to 840 and end at y 1020.
    Tap({50, 1850});
    EXPECT_EQ(engine::TextField::Focused(), nullptr);
    EXPECT_FALSE(engine::Input::TextInputWanted());
    Type("x");
    EXPECT_EQ(name->text, "");
    EXPECT_EQ(Shown(name), "Your name");
}

TEST_F(TextFieldTest, AHiddenFieldLetsGoOfTheFocus) {
    Click("nameField");
    // No frame runs before the checks, so hiding must release the focus at once.
    name->gameObject()->SetActive(false);
    EXPECT_EQ(engine::TextField::Focused(), nullptr);
    EXPECT_FALSE(engine::Input::TextInputWanted());
}

}  // namespace
