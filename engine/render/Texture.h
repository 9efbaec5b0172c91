#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Image.h"
#include "engine/Math.h"

namespace engine {

/// A picture that can be drawn. Keeps its pixels in memory; the renderer makes
/// (and remakes, after SetImage) its own copy when it first draws it.
class Texture {
public:
    static std::shared_ptr<Texture> FromImage(Image image, std::string name = {});
    ~Texture();

    const std::string& name() const { return name_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }
    /// Replaces the pixels (e.g. re-rendered text).
    void SetImage(Image image);
    /// Bumped on every SetImage, so renderers know to upload again.
    unsigned version() const { return version_; }
    /// Names these pixels among every picture of the process: a new texture
    /// and every SetImage get a new one, never reused, so two draws with the
    /// same content id drew the same pixels.
    std::uint64_t contentId() const { return contentId_; }

    /// Renderer-owned native handle (opaque to everyone else).
    void* native = nullptr;
    unsigned nativeVersion = 0;
    /// Every pixel of the uploaded copy is opaque: drawn at full alpha it needs no blending.
    bool nativeOpaque = false;
    /// The renderer's mirror image of it (left and right swapped), made when
    /// it is first drawn flipped, for the plain copy; and its version.
    void* nativeMirror = nullptr;
    unsigned mirrorVersion = 0;
    /// The renderer may upload an opaque picture in its output's own format,
    /// for the plain copy; this is then its RGBA copy for the draws that
    /// blend it (faded), made when first needed, and its version.
    void* nativeBlendable = nullptr;
    unsigned blendableVersion = 0;

private:
    std::string name_;
    Image image_;
    unsigned version_ = 1;
    std::uint64_t contentId_ = NewContentId();
    static std::uint64_t NewContentId();
};

using TexturePtr = std::shared_ptr<Texture>;

/// A region of a texture with a pivot and a size in world units.
struct Sprite {
    TexturePtr texture;
    Rect region;               ///< pixels in the texture, origin top-left; empty = whole texture
    Vec2 pivot = {0.5f, 0.5f}; ///< 0..1 of the region, origin bottom-left
    float pixelsPerUnit = 100;

    static std::shared_ptr<Sprite> Make(TexturePtr tex, float pixelsPerUnit, Vec2 pivot = {0.5f, 0.5f});
    Rect PixelRect() const;
    /// Size in world units.
    Vec2 WorldSize() const;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
