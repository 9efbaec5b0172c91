#pragma once
// Private to the render module: the SDL renderer the frame is drawn with and
// the letterboxed view inside its output. Not for game code (includes SDL).
#include <SDL.h>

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
