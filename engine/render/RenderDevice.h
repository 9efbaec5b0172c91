#pragma once
// Private to the render module: the SDL renderer the frame is drawn with and
// the letterboxed view inside its output. Not for game code (includes SDL).
#include <SDL.h>

#include <functional>

#include "engine/Math.h"

namespace engine {

class Texture;

namespace RenderDevice {
/// The renderer being drawn with, or null before Init / after Shutdown.
SDL_Renderer* Get();
void Set(SDL_Renderer* renderer);

/// Recomputes the 9:16 view inside an output of w x h pixels.
void SetOutputSize(int w, int h);
int OutputWidth();
int OutputHeight();
/// The view in output pixels (centred, letterboxed).
SDL_Rect ViewRect();
/// The view's width in pixels; safe to read from any thread (a scene's
/// preload makes art at the display scale on the loader thread).
int ViewWidth();

/// A frame's drawing: the draws between these are recorded and run at
/// EndFrame, through the frame cache when it holds their first part. Draws
/// outside a frame run at once.
void BeginFrame();
void EndFrame();
/// A frame recorded and never drawn: its draws make the pictures they need
/// (uploads, mirror images, blendable copies), then are dropped. Neither the
/// frame cache nor the pictures kept at their drawn size count it as a frame.
void BeginDryFrame();
void EndDryFrame();
/// The whole output in one colour (ignores the clip).
void ClearOutput(SDL_Color color);
/// The 9:16 view in one colour, unblended.
void FillView(SDL_Color color);
/// Forgets the frame cache and the last frame's draws, so the next frame is
/// drawn whole (the renderer's targets were lost, or the output changed).
void InvalidateFrameCache();
/// A new renderer: whether it can draw into pictures (render targets), and
/// the pixel format of its output, which the frame cache's picture takes so
/// that drawing into it blends exactly as drawing on the output does.
void SetFrameCacheTarget(bool available, Uint32 format);
/// The output's pixel format (the one given to SetFrameCacheTarget).
Uint32 OutputFormat();

/// The renderer is the software one: pictures drawn scaled at a size they
/// were drawn at before are kept at that size (the same pixels, stretched once),
/// and opaque pictures are uploaded in the output's format (the one given to
/// SetFrameCacheTarget before) when it has 8 bits a channel in 4 bytes.
void SetSoftwareStretching(bool software);

/// The renderer's output keeps its pixels from one frame to the next (the
/// software renderer's surface), so a frame may redraw only what changed.
void SetOutputKeepsPixels(bool keeps);

/// The software renderer's output surface (null for none, or another
/// renderer): upright copies of RGBA pictures at their own size are blended
/// into it with our own blend, after a check that the renderer's arithmetic
/// is ours.
void SetOwnBlendOutput(std::function<SDL_Surface*()> output);

/// The pictures kept at their drawn size: entries (sizes seen), pictures
/// made, and their pixels.
struct KeptPictures {
    int entries = 0;
    int made = 0;
    long long pixels = 0;
};
KeptPictures GetKeptPictures();
/// Bounds the kept pictures (entries, pixels); 0 for the defaults. Forgets
/// the ones kept now.
void SetKeptPictureLimits(int entries, long long pixels);

/// The renderer's copy of the texture, uploaded (again) when its pixels changed.
SDL_Texture* Upload(Texture* tex);
/// Uploads so far (Renderer::UploadCount).
int UploadCount();
/// Frees the renderer's copy of one texture (texture destroyed).
void ReleaseTexture(Texture* tex);
/// Frees every uploaded copy (renderer about to be destroyed).
void ReleaseAll();
}  // namespace RenderDevice

}  // namespace engine
