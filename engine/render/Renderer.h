#pragma once
#include <functional>
#include <string>

#include "engine/Image.h"
#include "engine/Math.h"

namespace engine {

/// How the renderer starts.
struct RendererDef {
    /// No window and no display: draws into an offscreen picture of
    /// windowWidth x windowHeight (tests, CI, scripted runs).
    bool headless = false;
    int windowWidth = 540;
    int windowHeight = 960;
    std::string title = "Tunnel Street";
    bool vsync = true;
    /// Headless frames are drawn every frame unless this is false; screenshots
    /// draw the current state themselves, so fast scripted runs can skip it.
    bool drawHeadlessFrames = true;
};

/// The window and the drawing of a frame: letterbox bars, the main camera's
/// background and world sprites, then the overlays (UI canvas, adverts).
namespace Renderer {
/// Opens the window (or the offscreen target) and installs RenderFrame as the
/// frame's render hook (and, with a window, PumpEvents as its poll hook).
/// Calling it again restarts the renderer. False (logged) when SDL fails.
bool Init(const RendererDef& def);
/// Frees the renderer and the window and removes the hooks. Overlays stay registered.
void Shutdown();
bool IsInitialised();
bool IsHeadless();

/// Draws and presents one frame.
void RenderFrame();
/// Draws the current state and writes the 9:16 view (without bars) as a PNG.
bool SaveScreenshot(const std::string& pngPath);
/// Draws the current state and returns the whole output (bars included) or only the view.
Image CaptureFrame(bool viewOnly = true);

/// Something drawn after the world sprites, low order first (UI canvas 0,
/// full-screen adverts 100); equal orders keep the order they were added in.
void AddOverlay(int order, std::function<void()> draw, const void* owner);
/// Removes every overlay added with this owner.
void RemoveOverlay(const void* owner);

/// How many times a picture was uploaded to the renderer (first draws and
/// changed pictures; for tests and benchmarks).
int UploadCount();

/// Real view pixel width / 1080 (art is made at 192 * DisplayScale px per world unit).
float DisplayScale();
/// Output size in pixels and the 9:16 view inside it (origin top-left).
int OutputWidth();
int OutputHeight();
Rect ViewRect();
/// Output pixels <-> canvas units (1080 x 1920). Pixels in the bars map to
/// the nearest canvas edge.
Vec2 PixelToCanvas(Vec2 pixel);
Vec2 CanvasToPixel(Vec2 canvas);

/// Window events: pointer (left mouse button, first finger), back key
/// (Escape, Android back), quit, F11 fullscreen, minimise. In headless runs it
/// only drains SDL's queue (tests push events).
void PumpEvents();
/// The window is minimised or hidden: the app should sleep instead of drawing.
bool IsMinimised();
void ToggleFullscreen();
/// Sleeps until the next frame of targetFrameRate is due (returns at once
/// while vsync paces a visible window).
void WaitForNextFrame(int targetFrameRate);
}  // namespace Renderer

}  // namespace engine
