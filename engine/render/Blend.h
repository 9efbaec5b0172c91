#pragma once
// Private to the render module: blending RGBA pictures over the output's
// pixels with the software renderer's own arithmetic, several pixels at a time.
#include <cstdint>

namespace engine::Blend {

/// A copy's tint: its colour and alpha multiplied in.
struct Tint {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool None() const { return (r & g & b & a) == 255; }
};

/// Blends w x h RGBA pixels (bytes R, G, B, A) over XRGB pixels (32-bit
/// 0xXXRRGGBB words), as the software renderer blends an RGBA picture over
/// an RGB output:
///  - untinted, each channel d + (((s - d) * a) >> 8), a pixel of alpha 0
///    left alone and one of alpha 255 copied;
///  - tinted, s = s * tint / 255 and a = a * tint.a / 255 first, then
///    s * a / 255 + (255 - a) * d / 255.
/// The word's top byte is left undefined (the output has no alpha).
void OverXrgb(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h, Tint tint);

/// The same, one pixel at a time (the reference the fast form is held to).
void OverXrgbOneByOne(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
                      Tint tint);

}  // namespace engine::Blend
