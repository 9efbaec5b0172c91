/*
 * Holds one global focus and feeds the frame's keyboard input into the field that has it. Focus
 * and Blur move that focus and switch the window's text input with it. SetText and Update both
 * strip control characters and cut to the limit before storing, then Refresh copies the result
 * into the label.
 */
#include "engine/ui/TextField.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {
Ref<TextField> gFocused;

// UTF-8 continuation bytes look like 10xxxxxx: in é (C3 A9), A9 & C0 gives 80, while the lead byte
// C3 gives C0.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Keeps printable text only: a field is one line, and control characters
// would draw as boxes.
std::string Printable(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        auto u = static_cast<unsigned char>(c);
        // Bytes of multi-byte characters are all 0x80 or above, so this test cannot split one.
        if (u < 0x20 || u == 0x7f) continue;
        out += c;
    }
    return out;
}

// The first `limit` code points of `utf8`.
std::string CutTo(const std::string& utf8, std::size_t limit) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (IsContinuation(utf8[i])) continue;
        // Stops at the lead byte after the limit: "aéb" with limit 2 cuts at byte 3, keeping é
        // whole.
        if (count == limit) return utf8.substr(0, i);
        ++count;
    }
    return utf8;
}
}  // namespace

void PopCodePoint(std::string& utf8) {
    while (!utf8.empty() && IsContinuation(utf8.back())) utf8.pop_back();
    if (!utf8.empty()) utf8.pop_back();
}

std::size_t CodePointCount(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if (!IsContinuation(c)) ++n;
    return n;
}

TextField* TextField::Focused() { return gFocused.get(); }

bool TextField::IsFocused() const { return gFocused.get() == this; }

void TextField::Focus() {
    if (IsFocused() || !isActiveAndEnabled()) return;
    TextField* old = gFocused.get();
    gFocused = this;
    // gFocused has already moved, so the old field redraws without its caret.
    if (old) old->Refresh();
    Input::SetTextInputWanted(true);
    Refresh();
}

void TextField::Blur() {
    if (!IsFocused()) return;
    gFocused = nullptr;
    Input::SetTextInputWanted(false);
    Refresh();
}

void TextField::SetText(const std::string& value) {
    std::string next = CutTo(Printable(value), characterLimit);
    // Compared after filtering, so input that reduces to the present text raises no event.
    bool changed = next != text;
    text = std::move(next);
    Refresh();
    if (changed) onValueChanged.Raise();
}

void TextField::OnEnable() { Refresh(); }

void TextField::OnDisable() { Blur(); }

void TextField::Update() {
    if (!IsFocused()) return;
    if (Input::GetPointerDown()) {
        // A press elsewhere ends the typing here.
        bool onMe = false;
        // Walks up the parents, so a press on a child counts as on the field.
        for (GameObject* go = UI::Raycast(Input::PointerPosition()); go;) {
            if (go == gameObject()) onMe = true;
            Transform* p = go->transform.parent();
            go = p ? p->gameObject() : nullptr;
        }
        if (!onMe) {
            Blur();
            return;
        }
    }
    std::string next = text;
    // Backspaces apply before new text: "ab", one backspace and typed "c" give "ac".
    for (int i = 0; i < Input::Backspaces(); ++i) PopCodePoint(next);
    next += Printable(Input::TypedText());
    next = CutTo(next, characterLimit);
    if (next != text) {
        text = std::move(next);
        onValueChanged.Raise();
    }
    Refresh();
}

void TextField::Refresh() {
    Text* shown = textComponent.get();
    if (!shown) return;
    if (text.empty() && !IsFocused()) {
        shown->text = placeholder;
        shown->color = placeholderColor;
    } else {
        shown->text = IsFocused() ? text + "|" : text;
        shown->color = textColor;
    }
}

}  // namespace engine
