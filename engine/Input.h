#pragma once
#include <string>

#include "engine/Math.h"

namespace engine {

/// This frame's input: the primary pointer (mouse button 0 or the first touch)
/// and the back key. Positions are canvas units: 1080 x 1920, origin top-left,
/// y down. Fed by the window or by a script; read by components.
namespace Input {
bool GetPointerDown();   ///< went down this frame
bool GetPointer();       ///< held (down this frame or earlier, not released)
bool GetPointerUp();     ///< released this frame
Vec2 PointerPosition();  ///< last known position
bool GetBackKeyDown();
bool GetBackKey();
bool GetBackKeyUp();
/// Text typed this frame (UTF-8), and how many times backspace was pressed
/// before it; for the focused text field.
const std::string& TypedText();
int Backspaces();
/// Whether a text field wants typed text: the window turns the platform's
/// text input (on-screen keyboard, input method) on while one does.
bool TextInputWanted();
void SetTextInputWanted(bool wanted);

// --- Feeding (window, scripts, tests) ---
void PointerPress(Vec2 position);
void PointerMove(Vec2 position);
void PointerRelease(Vec2 position);
void BackKey(bool pressed);
/// Typed text (UTF-8) and a backspace; a text fed after a press or a release
/// in the same frame waits for the next one, so a click focuses a field first.
void TypeText(const std::string& utf8);
void Backspace();
/// Turns the events fed since the last frame into this frame's state. A press
/// and a release fed in the same frame are split over two frames.
void BeginFrame();
void Reset();
}  // namespace Input

}  // namespace engine
