#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/render/Png.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {

struct Overlay {
    int order;
    std::uint64_t id;  // also the order of adding, for equal orders
    // Shared, so that a frame holds on to the one it is running without a
    // copy while that overlay adds or removes others.
    std::shared_ptr<const std::function<void()>> draw;
    const void* owner;
};

struct State {
    RendererDef def;
    bool initialised = false;
    SDL_Window* window = nullptr;
    SDL_Surface* offscreen = nullptr;  // headless target
    Uint32 subsystems = 0;
    bool vsyncActive = false;
    bool minimised = false;
    // Primary pointer: the left mouse button or the first finger, never both.
    bool mouseDown = false;
    bool fingerDown = false;
    SDL_FingerID finger = 0;
    Uint64 lastFrameCounter = 0;
};

State gState;
std::vector<Overlay> gOverlays;
std::uint64_t gNextOverlayId = 0;

const Color kNoCameraBackground = Color::Hex(0x202020);

Uint8 ToByte(float v) { return Uint8(Clamp(v, 0, 1) * 255.0f + 0.5f); }

void UpdateOutputSize() {
    SDL_Renderer* r = RenderDevice::Get();
    int w = 0, h = 0;
    if (r && SDL_GetRendererOutputSize(r, &w, &h) == 0 && w > 0 && h > 0) RenderDevice::SetOutputSize(w, h);
}

// Window coordinates (points) to output pixels: they differ on high-DPI screens.
Vec2 WindowToPixels(float x, float y) {
    if (!gState.window) return {x, y};
    int ww = 0, wh = 0;
    SDL_GetWindowSize(gState.window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return {x, y};
    return {x * RenderDevice::OutputWidth() / float(ww), y * RenderDevice::OutputHeight() / float(wh)};
}

// Draws the whole frame into the back buffer, without presenting it; dry,
// only makes the pictures it needs (RenderDevice::BeginDryFrame).
void DrawContents(bool dry = false) {
    SDL_Renderer* r = RenderDevice::Get();
    UpdateOutputSize();
    // After a resize SDL may still hold the old viewport until it sees the
    // window event; the view maths assumes the whole output.
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    if (dry) RenderDevice::BeginDryFrame();
    else RenderDevice::BeginFrame();
    Camera* cam = Camera::main();
    const SDL_Rect view = RenderDevice::ViewRect();
    // Under an opaque street over the whole view, neither the clear nor the
    // background would show. The clear is only for letterbox bars: without
    // them the view, filled or covered, is the whole output.
    const bool covered = cam && SpriteRenderer::FirstCoversView(*cam);
    const bool bars = view.x > 0 || view.y > 0 || view.w < RenderDevice::OutputWidth() ||
                      view.h < RenderDevice::OutputHeight();
    if (bars) RenderDevice::ClearOutput({0, 0, 0, 255});
    if (!covered) {
        Color bg = cam ? cam->backgroundColor : kNoCameraBackground;
        RenderDevice::FillView({ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255});
    }

    Graphics::SetClip({});
    if (cam) SpriteRenderer::DrawAll(*cam);

    // An overlay may add or remove overlays while drawing; work on a copy and
    // skip the ones removed meanwhile.
    // gOverlays is kept in drawing order, so the ids are enough; the list is
    // kept between frames.
    static std::vector<std::uint64_t> ids;
    ids.clear();
    for (const Overlay& o : gOverlays) ids.push_back(o.id);
    for (std::uint64_t id : ids) {
        auto it = std::find_if(gOverlays.begin(), gOverlays.end(), [id](const Overlay& x) { return x.id == id; });
        if (it == gOverlays.end() || !it->draw || !*it->draw) continue;
        const std::shared_ptr<const std::function<void()>> draw = it->draw;
        Graphics::SetClip({});
        (*draw)();
    }
    Graphics::SetClip({});
    if (dry) RenderDevice::EndDryFrame();
    else RenderDevice::EndFrame();
}

// A scene just built: its first frame's pictures (uploads, labels) are made
// now, as part of the load, so that frame only draws.
void PrepareFirstFrame() {
    if (!RenderDevice::Get() || Renderer::IsMinimised()) return;
    if (gState.def.headless && !gState.def.drawHeadlessFrames) return;
    DrawContents(true);
}

}  // namespace

// --- Lifetime ---

bool Renderer::Init(const RendererDef& def) {
    if (gState.initialised) Shutdown();
    gState = State{};
    gState.def = def;
    int w = std::max(def.windowWidth, 1), h = std::max(def.windowHeight, 1);

    // Touch and mouse are read separately; SDL's translations would double every press.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    SDL_Renderer* renderer = nullptr;
    if (def.headless) {
        // Events only (tests push pointer events); no display is touched.
        gState.subsystems = SDL_INIT_EVENTS;
        if (SDL_InitSubSystem(gState.subsystems) != 0) {
            Log::Error(std::string("SDL events: ") + SDL_GetError());
            return false;
        }
        gState.offscreen = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (gState.offscreen) renderer = SDL_CreateSoftwareRenderer(gState.offscreen);
    } else {
        gState.subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
        if (SDL_InitSubSystem(gState.subsystems) != 0) {
            Log::Error(std::string("SDL video: ") + SDL_GetError());
            return false;
        }
        gState.window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                         SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (gState.window) {
            Uint32 flags = SDL_RENDERER_ACCELERATED | (def.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
            renderer = SDL_CreateRenderer(gState.window, -1, flags);
            if (!renderer) {
                Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() + "), drawing in software");
                renderer = SDL_CreateRenderer(gState.window, -1, SDL_RENDERER_SOFTWARE);
            }
        }
    }
    if (!renderer) {
        Log::Error(std::string("Could not start the renderer: ") + SDL_GetError());
        RenderDevice::Set(nullptr);
        Shutdown();
        return false;
    }
    SDL_RendererInfo info{};
    const bool haveInfo = SDL_GetRendererInfo(renderer, &info) == 0;
    if (haveInfo) gState.vsyncActive = !def.headless && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    RenderDevice::Set(renderer);
    // The frame cache draws into a picture in the output's own pixel format.
    Uint32 outputFormat = SDL_PIXELFORMAT_UNKNOWN;
    if (gState.offscreen) outputFormat = gState.offscreen->format->format;
    else if (gState.window) outputFormat = SDL_GetWindowPixelFormat(gState.window);
    if (outputFormat == SDL_PIXELFORMAT_UNKNOWN) outputFormat = SDL_PIXELFORMAT_RGB888;
    RenderDevice::SetFrameCacheTarget(haveInfo && (info.flags & SDL_RENDERER_TARGETTEXTURE), outputFormat);
    const bool software = haveInfo && info.name && std::string(info.name) == "software";
    RenderDevice::SetSoftwareStretching(software);
    // An accelerated renderer's back buffer is undefined after a present.
    RenderDevice::SetOutputKeepsPixels(software);
    if (gState.offscreen) {
        SDL_Surface* offscreen = gState.offscreen;
        RenderDevice::SetOwnBlendOutput([offscreen] { return offscreen; });
    } else if (software) {
        // The renderer draws into the window's surface, made again after a resize.
        SDL_Window* window = gState.window;
        RenderDevice::SetOwnBlendOutput([window] { return SDL_GetWindowSurface(window); });
    } else {
        RenderDevice::SetOwnBlendOutput(nullptr);
    }
    RenderDevice::SetOutputSize(w, h);
    UpdateOutputSize();
    gState.initialised = true;

    Engine::SetRenderHook([] { RenderFrame(); });
    SceneManager::SetBuiltHook(&PrepareFirstFrame);
    if (!def.headless) Engine::SetPollHook([] { PumpEvents(); });
    return true;
}

void Renderer::Shutdown() {
    if (gState.initialised) {
        Engine::SetRenderHook(nullptr);
        SceneManager::SetBuiltHook(nullptr);
        if (!gState.def.headless) Engine::SetPollHook(nullptr);
    }
    RenderDevice::ReleaseAll();
    RenderDevice::SetOwnBlendOutput(nullptr);
    if (SDL_Renderer* r = RenderDevice::Get()) SDL_DestroyRenderer(r);
    RenderDevice::Set(nullptr);
    if (gState.window) SDL_DestroyWindow(gState.window);
    if (gState.offscreen) SDL_FreeSurface(gState.offscreen);
    // Only our own subsystems: audio may still be running.
    if (gState.subsystems) SDL_QuitSubSystem(gState.subsystems);
    gState = State{};
}

bool Renderer::IsInitialised() { return gState.initialised; }
int Renderer::UploadCount() { return RenderDevice::UploadCount(); }
bool Renderer::IsHeadless() { return gState.initialised && gState.def.headless; }

// --- Frames ---

void Renderer::RenderFrame() {
    if (!RenderDevice::Get() || IsMinimised()) return;
    if (gState.def.headless && !gState.def.drawHeadlessFrames) return;
    DrawContents();
    SDL_RenderPresent(RenderDevice::Get());
}

Image Renderer::CaptureFrame(bool viewOnly) {
    SDL_Renderer* r = RenderDevice::Get();
    if (!r) return {};
    DrawContents();
    SDL_Rect rect = viewOnly ? RenderDevice::ViewRect()
                             : SDL_Rect{0, 0, RenderDevice::OutputWidth(), RenderDevice::OutputHeight()};
    if (rect.w <= 0 || rect.h <= 0) return {};
    Image img(rect.w, rect.h);
    if (SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), rect.w * 4) != 0) {
        Log::Warning(std::string("Could not read the frame: ") + SDL_GetError());
        return {};
    }
    // The frame is opaque, whatever the back buffer keeps in its alpha.
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool Renderer::SaveScreenshot(const std::string& pngPath) {
    if (!RenderDevice::Get()) {
        Log::Warning("No screenshot: the renderer is not running");
        return false;
    }
    Image img = CaptureFrame(true);
    return !img.Empty() && SavePng(img, pngPath);
}

void Renderer::AddOverlay(int order, std::function<void()> draw, const void* owner) {
    // Low order first; equal orders keep the order they were added in.
    auto at = std::upper_bound(gOverlays.begin(), gOverlays.end(), order,
                               [](int o, const Overlay& x) { return o < x.order; });
    gOverlays.insert(at, {order, ++gNextOverlayId, std::make_shared<const std::function<void()>>(std::move(draw)),
                          owner});
}

void Renderer::RemoveOverlay(const void* owner) {
    std::erase_if(gOverlays, [owner](const Overlay& o) { return o.owner == owner; });
}

// --- View geometry ---

float Renderer::DisplayScale() { return float(RenderDevice::ViewWidth()) / Camera::canvasWidth; }
int Renderer::OutputWidth() { return RenderDevice::OutputWidth(); }
int Renderer::OutputHeight() { return RenderDevice::OutputHeight(); }

Rect Renderer::ViewRect() {
    SDL_Rect v = RenderDevice::ViewRect();
    return {float(v.x), float(v.y), float(v.w), float(v.h)};
}

Vec2 Renderer::PixelToCanvas(Vec2 pixel) {
    SDL_Rect v = RenderDevice::ViewRect();
    if (v.w <= 0 || v.h <= 0) return {};
    float x = (pixel.x - v.x) * Camera::canvasWidth / v.w;
    float y = (pixel.y - v.y) * Camera::canvasHeight / v.h;
    return {Clamp(x, 0, Camera::canvasWidth), Clamp(y, 0, Camera::canvasHeight)};
}

Vec2 Renderer::CanvasToPixel(Vec2 canvas) {
    SDL_Rect v = RenderDevice::ViewRect();
    return {v.x + canvas.x * v.w / Camera::canvasWidth, v.y + canvas.y * v.h / Camera::canvasHeight};
}

// --- Events ---

void Renderer::PumpEvents() {
    if (!gState.initialised) return;
    // The platform's text input (input method, on-screen keyboard) is on
    // only while a text field has the focus.
    if (Input::TextInputWanted() != bool(SDL_IsTextInputActive())) {
        if (Input::TextInputWanted()) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_TEXTINPUT:
            Input::TypeText(e.text.text);
            break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            Engine::RequestQuit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (gState.fingerDown || gState.mouseDown) break;
            gState.mouseDown = true;
            Input::PointerPress(PixelToCanvas(WindowToPixels(float(e.button.x), float(e.button.y))));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (!gState.mouseDown) break;
            gState.mouseDown = false;
            Input::PointerRelease(PixelToCanvas(WindowToPixels(float(e.button.x), float(e.button.y))));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || gState.fingerDown) break;
            Input::PointerMove(PixelToCanvas(WindowToPixels(float(e.motion.x), float(e.motion.y))));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Finger positions are 0..1 of the window, i.e. of the whole output.
            Vec2 pos = PixelToCanvas(
                {e.tfinger.x * RenderDevice::OutputWidth(), e.tfinger.y * RenderDevice::OutputHeight()});
            if (e.type == SDL_FINGERDOWN) {
                if (gState.fingerDown || gState.mouseDown) break;
                gState.fingerDown = true;
                gState.finger = e.tfinger.fingerId;
                Input::PointerPress(pos);
            } else if (gState.fingerDown && e.tfinger.fingerId == gState.finger) {
                if (e.type == SDL_FINGERMOTION) {
                    Input::PointerMove(pos);
                } else {
                    gState.fingerDown = false;
                    Input::PointerRelease(pos);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Scancode sc = e.key.keysym.scancode;
            bool down = e.type == SDL_KEYDOWN;
            if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) {
                if (!e.key.repeat) Input::BackKey(down);
            } else if (sc == SDL_SCANCODE_BACKSPACE && down) {
                Input::Backspace();
            } else if (sc == SDL_SCANCODE_F11 && down && !e.key.repeat) {
                ToggleFullscreen();
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                gState.minimised = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                gState.minimised = false;
                // The window's pixels may be new: the next frame is drawn whole.
                RenderDevice::InvalidateFrameCache();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateOutputSize();
                RenderDevice::InvalidateFrameCache();
                break;
            default:
                break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The frame cache's picture lost its pixels.
            RenderDevice::InvalidateFrameCache();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            gState.minimised = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            gState.minimised = false;
            break;
        default:
            break;
        }
    }
}

bool Renderer::IsMinimised() {
    if (!gState.window) return false;
    Uint32 flags = SDL_GetWindowFlags(gState.window);
    return gState.minimised || (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Renderer::ToggleFullscreen() {
    if (!gState.window) return;
    bool full = SDL_GetWindowFlags(gState.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(gState.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    UpdateOutputSize();
}

void Renderer::WaitForNextFrame(int targetFrameRate) {
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    if (gState.lastFrameCounter == 0) {
        gState.lastFrameCounter = now;
        return;
    }
    Uint64 period = freq / Uint64(targetFrameRate > 0 ? targetFrameRate : 60);
    // With vsync, present already waits for the display; leave it some slack so
    // the two do not fight. Still pace: a hidden window, or a display without a
    // real vertical blank (virtual displays), returns from present at once.
    if (gState.vsyncActive && !IsMinimised()) period -= std::min(period, freq / 500);
    Uint64 due = gState.lastFrameCounter + period;
    if (now < due) {
        Uint32 ms = Uint32((due - now) * 1000 / freq);
        if (ms > 0) SDL_Delay(ms);
        gState.lastFrameCounter = due;
    } else {
        // Late (a long frame): count from now rather than rushing to catch up.
        gState.lastFrameCounter = now;
    }
}

}  // namespace engine
