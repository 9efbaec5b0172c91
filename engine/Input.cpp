/*
 * Turns queued input events into per-frame flags. The feeding calls only append to one queue, and
 * the getters only read state, so nothing fed is visible until BeginFrame replays it. The replay
 * stops at the first event that has to wait for a later frame; that event and everything behind it
 * stay queued, which keeps pointer, key and text events in the order they were fed. There is no
 * lock, so feeding, BeginFrame and reading belong on one thread.
 */
#include "engine/Input.h"

#include <deque>

namespace engine::Input {

namespace {
enum class Kind { Press, Move, Release, BackDown, BackUp, Text, Backspace };
struct Ev {
    Kind kind;
    Vec2 pos;
    std::string text;
};
std::deque<Ev> gQueue;
// Held lasts across frames, while down and up last for one; down and up are never both set in the
// same frame.
bool gHeld = false, gDown = false, gUp = false;
bool gBackHeld = false, gBackDown = false, gBackUp = false;
Vec2 gPos;
std::string gTyped;
int gBackspaces = 0;
bool gTextWanted = false;
}  // namespace

bool GetPointerDown() { return gDown; }
bool GetPointer() { return gHeld; }
bool GetPointerUp() { return gUp; }
Vec2 PointerPosition() { return gPos; }
bool GetBackKeyDown() { return gBackDown; }
bool GetBackKey() { return gBackHeld; }
bool GetBackKeyUp() { return gBackUp; }

const std::string& TypedText() { return gTyped; }
int Backspaces() { return gBackspaces; }
bool TextInputWanted() { return gTextWanted; }
void SetTextInputWanted(bool wanted) { gTextWanted = wanted; }

void PointerPress(Vec2 p) { gQueue.push_back({Kind::Press, p, {}}); }
void PointerMove(Vec2 p) { gQueue.push_back({Kind::Move, p, {}}); }
void PointerRelease(Vec2 p) { gQueue.push_back({Kind::Release, p, {}}); }
void BackKey(bool pressed) { gQueue.push_back({pressed ? Kind::BackDown : Kind::BackUp, {}, {}}); }
void TypeText(const std::string& utf8) {
    if (!utf8.empty()) gQueue.push_back({Kind::Text, {}, utf8});
}
void Backspace() { gQueue.push_back({Kind::Backspace, {}, {}}); }

void BeginFrame() {
    gDown = gUp = gBackDown = gBackUp = false;
    gTyped.clear();
    gBackspaces = 0;
    while (!gQueue.empty()) {
        const Ev& e = gQueue.front();
        // A second change of the same button waits for the next frame, so a
        // quick click is seen as a press and then a release.
        switch (e.kind) {
            case Kind::Press:
                if (gDown || gUp) return;
                // A press while already held makes no new down edge and only moves the pointer.
                if (!gHeld) {
                    gHeld = true;
                    gDown = true;
                }
                gPos = e.pos;
                break;
            case Kind::Release:
                if (gDown || gUp) return;
                if (gHeld) {
                    gHeld = false;
                    gUp = true;
                }
                gPos = e.pos;
                break;
            case Kind::Move:
                if (gUp) return;  // moves after a release belong to the next press
                // A move right after a press lands in the same frame: press at (10, 10), then move
                // to (50, 50), reads as down at (50, 50).
                gPos = e.pos;
                break;
            case Kind::BackDown:
                if (gBackDown || gBackUp) return;
                if (!gBackHeld) gBackHeld = gBackDown = true;
                break;
            case Kind::BackUp:
                if (gBackDown || gBackUp) return;
                if (gBackHeld) {
                    gBackHeld = false;
                    gBackUp = true;
                }
                break;
            case Kind::Backspace:
                if (gDown || gUp) return;
                // A backspace after typed text waits, so the order is kept.
                if (!gTyped.empty()) return;
                // Feeding "ab", backspace, "c" gives "ab" in one frame, then one backspace and "c"
                // in the next.
                ++gBackspaces;
                break;
            case Kind::Text:
                if (gDown || gUp) return;
                gTyped += e.text;
                break;
        }
        // Reached only once the event has been applied; e refers to the front element, so it must
        // not be used after this.
        gQueue.pop_front();
    }
}

void Reset() {
    gQueue.clear();
    gHeld = gDown = gUp = gBackHeld = gBackDown = gBackUp = false;
    gPos = {};
    gTyped.clear();
    gBackspaces = 0;
    gTextWanted = false;
}

}  // namespace engine::Input
