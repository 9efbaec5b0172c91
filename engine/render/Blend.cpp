/*
 * Draws a rectangle of RGBA pixels over 0xXXRRGGBB pixels, scaling the source by a tint when there
 * is one. The public functions walk the rows by byte pitch and hand each to a row routine. With
 * SSE2, RowFast takes four pixels at a time and leaves the last zero to three to Row, which calls
 * Pixel for each. Pixel and the vector helpers must therefore round alike, or the right edge of a
 * row would differ in colour from the rest.
 */
#include "engine/render/Blend.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::Blend {

namespace {

// x / 255 rounded down, exact for 0 <= x <= 65025.
inline unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

inline std::uint32_t Pixel(const std::uint8_t* s, std::uint32_t d, Tint t) {
    unsigned sr = s[0], sg = s[1], sb = s[2], sa = s[3];
    const unsigned dr = (d >> 16) & 0xff, dg = (d >> 8) & 0xff, db = d & 0xff;
    unsigned r, g, b;
    if (t.None()) {
        if (sa == 0) return d;
        // Copied because the shift by 8 below falls short at full alpha: 255 over 0 would give 255
        // * 255 >> 8 = 254.
        if (sa == 255) return 0xff000000u | (sr << 16) | (sg << 8) | sb;
        // Signed, since the source may be darker than the destination; the shift then rounds down.
        // 200 over 100 at alpha 128 gives 100 + (12800 >> 8) = 150.
        r = unsigned(int(dr) + ((int(sr) - int(dr)) * int(sa) >> 8)) & 0xff;
        g = unsigned(int(dg) + ((int(sg) - int(dg)) * int(sa) >> 8)) & 0xff;
        b = unsigned(int(db) + ((int(sb) - int(db)) * int(sa) >> 8)) & 0xff;
    } else {
        sr = Div255(sr * t.r);
        sg = Div255(sg * t.g);
        sb = Div255(sb * t.b);
        const unsigned a = Div255(sa * t.a);
        // The halves are rounded down separately, so 100 over 100 at alpha 128 gives 50 + 49 = 99.
        // Their sum can't pass 255, as they are at most a and 255 - a.
        r = Div255(sr * a) + Div255((255 - a) * dr);
        g = Div255(sg * a) + Div255((255 - a) * dg);
        b = Div255(sb * a) + Div255((255 - a) * db);
    }
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

void Row(const std::uint8_t* s, std::uint32_t* d, int w, Tint t) {
    for (int x = 0; x < w; ++x) d[x] = Pixel(s + 4 * x, d[x], t);
}

#if defined(__SSE2__)

// RGBA bytes (0xAABBGGRR words) to 0xAARRGGBB words.
inline __m128i SwapRedBlue(__m128i p) {
    const __m128i ag = _mm_set1_epi32(int(0xff00ff00u));
    const __m128i low = _mm_set1_epi32(0xff);
    return _mm_or_si128(_mm_and_si128(p, ag),
                        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                     _mm_slli_epi32(_mm_and_si128(p, low), 16)));
}

// Each 16-bit lane's pixel alpha (lane 3 of its four) in all four lanes.
inline __m128i SpreadAlpha(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
}

// At the largest product, 65025, the sum is 65280, which still fits an unsigned 16-bit lane.
inline __m128i Div255(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels (16-bit lanes) at alpha modulation 255: (s*a + d*(256-a)) >> 8,
// which is d + (((s - d) * a) >> 8), summed in halves so no lane overflows.
inline __m128i BlendPlain(__m128i s, __m128i d) {
    const __m128i a = SpreadAlpha(s);
    const __m128i p = _mm_mullo_epi16(s, a);
    const __m128i q = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), a));
    const __m128i lowByte = _mm_set1_epi16(0xff);
    // The low bytes dropped by the two shifts can add up to one more unit. With s = d = 255 and a
    // = 1, p is 255 and q is 65025: high bytes 0 + 254, low bytes 255 + 1, so the carry makes 255.
    const __m128i carry = _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(p, lowByte), _mm_and_si128(q, lowByte)), 8);
    return _mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(p, 8), _mm_srli_epi16(q, 8)), carry);
}

// Two pixels, tinted: `tint` holds B, G, R, A multipliers in each pixel's lanes.
inline __m128i BlendTinted(__m128i s, __m128i d, __m128i tint) {
    // Tint first: the alpha spread next must already include the tint's alpha.
    s = Div255(_mm_mullo_epi16(s, tint));
    const __m128i a = SpreadAlpha(s);
    return _mm_add_epi16(Div255(_mm_mullo_epi16(s, a)),
                         Div255(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), a), d)));
}

void RowFast(const std::uint8_t* s, std::uint32_t* d, int w, Tint t) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    const bool plain = t.None();
    // Lowest lane first, matching the B, G, R, A byte order that SwapRedBlue leaves.
    const __m128i tint16 = _mm_setr_epi16(t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m128i src = SwapRedBlue(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x)));
        const __m128i alpha = _mm_and_si128(src, alphaMask);
        const int none = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (none == 0xffff) continue;  // all four transparent
        const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask);
        // Plain only, as a tint would still change opaque pixels. This path never reads the
        // destination.
        if (plain && _mm_movemask_epi8(opaque) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), src);
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        const __m128i sLo = _mm_unpacklo_epi8(src, zero), sHi = _mm_unpackhi_epi8(src, zero);
        const __m128i dLo = _mm_unpacklo_epi8(dst, zero), dHi = _mm_unpackhi_epi8(dst, zero);
        __m128i out;
        if (plain) {
            out = _mm_packus_epi16(BlendPlain(sLo, dLo), BlendPlain(sHi, dHi));
            // Opaque pixels are copied; transparent ones come out as d already.
            out = _mm_or_si128(_mm_and_si128(opaque, src), _mm_andnot_si128(opaque, out));
        } else {
            out = _mm_packus_epi16(BlendTinted(sLo, dLo, tint16), BlendTinted(sHi, dHi, tint16));
        }
        // The blend also ran on the alpha lanes; their result is overwritten with 255 here.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(out, alphaMask));
    }
    // A width of 7 leaves three pixels here, a width below 4 the whole row.
    Row(s + 4 * x, d + x, w - x, t);
}

#endif

}  // namespace

void OverXrgb(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h, Tint tint) {
#if defined(__SSE2__)
    // Pitches count bytes, and the offset is widened before multiplying so a large image can't
    // overflow int.
    for (int y = 0; y < h; ++y)
        RowFast(src + std::ptrdiff_t(y) * srcPitch, reinterpret_cast<std::uint32_t*>(dst + std::ptrdiff_t(y) * dstPitch),
                w, tint);
#else
    OverXrgbOneByOne(src, srcPitch, dst, dstPitch, w, h, tint);
#endif
}

void OverXrgbOneByOne(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
                      Tint tint) {
    for (int y = 0; y < h; ++y)
        Row(src + std::ptrdiff_t(y) * srcPitch, reinterpret_cast<std::uint32_t*>(dst + std::ptrdiff_t(y) * dstPitch), w,
            tint);
}

}  // namespace engine::Blend
