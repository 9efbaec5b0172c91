#include "engine/Input.h"

#include <deque>

namespace engine::Input {

namespace {
enum class Kind { Press, Move, Release, BackDown, BackUp };
struct Ev {
    Kind kind;
    Vec2 pos;
};
std::deque<Ev> gQueue;
bool gHeld = false, gDown = false, gUp = false;
bool gBackHeld = false, gBackDown = false, gBackUp = false;
Vec2 gPos;
}  // namespace

bool GetPointerDown() { return gDown; }
bool GetPointer() { return gHeld; }
bool GetPointerUp() { return gUp; }
Vec2 PointerPosition() { return gPos; }
bool GetBackKeyDown() { return gBackDown; }
bool GetBackKey() { return gBackHeld; }
bool GetBackKeyUp() { return gBackUp; }

void PointerPress(Vec2 p) { gQueue.push_back({Kind::Press, p}); }
void PointerMove(Vec2 p) { gQueue.push_back({Kind::Move, p}); }
void PointerRelease(Vec2 p) { gQueue.push_back({Kind::Release, p}); }
void BackKey(bool pressed) { gQueue.push_back({pressed ? Kind::BackDown : Kind::BackUp, {}}); }

void BeginFrame() {
    gDown = gUp = gBackDown = gBackUp = false;
    while (!gQueue.empty()) {
        const Ev e = gQueue.front();
        // A second change of the same button waits for the next frame, so a
        // quick click is seen as a press and then a release.
        switch (e.kind) {
            case Kind::Press:
                if (gDown || gUp) return;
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
        }
        gQueue.pop_front();
    }
}

void Reset() {
    gQueue.clear();
    gHeld = gDown = gUp = gBackHeld = gBackDown = gBackUp = false;
    gPos = {};
}

}  // namespace engine::Input
