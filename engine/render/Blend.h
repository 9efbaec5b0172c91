#pragma once
// Private to the render module: blending RGBA pictures over the output's
// pixels with the software renderer's own arithmetic, several pixels at a time.
#include <cstdint>

namespace engine::Blend {

/// Blends w x h RGBA pixels (bytes R, G, B, A) over XRGB pixels (32-bit
/// 0xXXRRGGBB words), as the software renderer blends an RGBA picture over
/// an RGB output, alpha modulated by `alphaMod`:
///  - at alphaMod 255, each channel d + (((s - d) * a) >> 8), a pixel of
///    alpha 0 left alone and one of alpha 255 copied;
///  - below it, a = srcA * alphaMod / 255, then s * a / 255 + (255 - a) * d / 255.
/// The word's top byte is left undefined (the output has no alpha).
void OverXrgb(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
              std::uint8_t alphaMod);

/// The same, one pixel at a time (the reference the fast form is held to).
void OverXrgbOneByOne(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
                      std::uint8_t alphaMod);

}  // namespace engine::Blend
