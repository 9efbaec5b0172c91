#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Text;

/// A one-line text entry. A click on it focuses it (it needs a Button on the
/// same object, whose click calls Focus; the kit's Field builds both); a
/// press anywhere else takes the focus away. The focused field takes the
/// typed text (Input::TypedText) and backspaces each frame, and asks the
/// window for text input (Input::SetTextInputWanted) while it has the focus.
/// `textComponent` shows the text with a caret at its end while focused, or
/// the placeholder while the field is empty and not focused.
class TextField : public Component {
public:
    std::string text;
    std::string placeholder;
    /// At most this many characters (code points); typing beyond it is dropped.
    std::size_t characterLimit = 64;
    Ref<Text> textComponent;
    Color textColor = Color::White();
    Color placeholderColor = {1, 1, 1, 0.5f};
    /// Raised after the text changed by typing or SetText.
    Event<> onValueChanged;

    bool IsFocused() const;
    void Focus();
    void Blur();
    /// Replaces the text (cut to the limit) and shows it.
    void SetText(const std::string& value);

    /// The focused field; null when none.
    static TextField* Focused();

    void Update() override;
    void OnDisable() override;
    void OnEnable() override;

private:
    void Refresh();
};

/// Removes the last character (code point) of UTF-8 text.
void PopCodePoint(std::string& utf8);
/// The number of code points in UTF-8 text.
std::size_t CodePointCount(const std::string& utf8);

}  // namespace engine
