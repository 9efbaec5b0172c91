/*
 * Moves pictures between compressed files or byte strings and the engine's RGBA Image, through SDL
 * surfaces. Both loading paths decode to a surface and hand it to one shared helper, which
 * converts it to RGBA and takes ownership. Both saving paths go the other way: they wrap the
 * image's own pixels in a surface without copying and let SDL_image write the PNG, to disk or into
 * a growing string. Failure gives an empty result or false, and the two path-based functions also
 * log it.
 */
#include "engine/render/Png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/Log.h"

namespace engine {

namespace {
void EnsureImageLib() {
    static bool done = false;
    if (!done) {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        done = true;
    }
}
}  // namespace

namespace {
// An RGBA copy of a surface, which is freed.
Image TakeRgba(SDL_Surface* loaded, std::string& error) {
    // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order, which is the layout
    // Image is filled with here.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the null check, so the caller must not touch the surface again whether or not
    // the conversion worked.
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return {};
    }
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Row by row, because a surface row may be padded: pitch can exceed w * 4, while the image's
    // rows are packed.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(img.Pixel(0, y), static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch,
                    std::size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}
}  // namespace

Image DecodePicture(const std::string& bytes, std::string& error, int maxSide) {
    error.clear();
    if (bytes.empty()) {
        error = "no bytes";
        return {};
    }
    EnsureImageLib();
    // The stream reads the string's memory in place, so bytes must stay alive until the load below
    // is done.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return {};
    }
    // The 1 makes SDL_image close the stream, on failure too, so no path here frees it.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) {
        error = std::string("not a picture (") + IMG_GetError() + ")";
        return {};
    }
    // Checked before the RGBA copy is made. With maxSide 4096, a side of 4096 passes and 4097 is
    // refused.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > maxSide || loaded->h > maxSide) {
        error = "picture of " + std::to_string(loaded->w) + " x " + std::to_string(loaded->h) + " pixels";
        SDL_FreeSurface(loaded);
        return {};
    }
    return TakeRgba(loaded, error);
}

std::string EncodePng(const Image& image) {
    // The encoder reads width * height * 4 bytes straight from the buffer: 10 x 10 needs at least
    // 400.
    if (image.Empty() || image.rgba.size() < std::size_t(image.width) * image.height * 4) return {};
    EnsureImageLib();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    // A growing memory buffer: SDL's memory streams are fixed in size.
    std::string out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(s);
        return {};
    }
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* ctx) -> Sint64 { return Sint64(static_cast<std::string*>(ctx->hidden.unknown.data1)->size()); };
    // The position is the end of the string, so a query from there reports the size, and seeking
    // to an absolute position fails.
    rw->seek = [](SDL_RWops* ctx, Sint64, int whence) -> Sint64 {
        auto* buf = static_cast<std::string*>(ctx->hidden.unknown.data1);
        return whence == RW_SEEK_CUR || whence == RW_SEEK_END ? Sint64(buf->size()) : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* p, size_t size, size_t num) -> size_t {
        static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(p), size * num);
        // SDL expects the count of objects written, not bytes.
        return num;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    bool ok = IMG_SavePNG_RW(s, rw, 1) == 0;
    SDL_FreeSurface(s);
    // A failed save may have appended part of a file already; callers get nothing instead.
    if (!ok) out.clear();
    return out;
}

Image LoadPng(const std::string& path) {
    EnsureImageLib();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        Log::Warning("Could not read picture " + path + ": " + IMG_GetError());
        return {};
    }
    std::string error;
    Image img = TakeRgba(loaded, error);
    if (img.Empty()) Log::Warning("Could not convert picture " + path + ": " + error);
    return img;
}

bool SavePng(const Image& image, const std::string& path) {
    if (image.Empty() || image.rgba.size() < std::size_t(image.width) * image.height * 4) {
        Log::Warning("Not saving an empty picture to " + path);
        return false;
    }
    EnsureImageLib();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Warning("Could not save picture " + path + ": " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    // Frees only the surface header; the pixels still belong to the image.
    SDL_FreeSurface(s);
    if (!ok) Log::Warning("Could not save picture " + path + ": " + IMG_GetError());
    return ok;
}

}  // namespace engine
