#pragma once
// Little-endian binary writing and reading for files the game makes itself
// (the art cache). The reader checks every read against what is left, so a
// short or damaged buffer fails cleanly instead of reading past its end or
// allocating what a bogus count asks for.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"

namespace engine {

class ByteWriter {
public:
    void U16(std::uint16_t v) {
        bytes.push_back(std::uint8_t(v));
        bytes.push_back(std::uint8_t(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    /// The float's exact bits, so a value read back compares equal.
    void F32(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void Bool(bool v) { bytes.push_back(v ? 1 : 0); }
    void Raw(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    void String(const std::string& s) {
        U32(std::uint32_t(s.size()));
        Raw(s.data(), s.size());
    }
    void Point(Vec2 v) {
        F32(v.x);
        F32(v.y);
    }
    void Points(const std::vector<Vec2>& pts) {
        U32(std::uint32_t(pts.size()));
        for (Vec2 v : pts) Point(v);
    }
    void Picture(const Image& img) {
        U32(std::uint32_t(img.width));
        U32(std::uint32_t(img.height));
        Raw(img.rgba.data(), img.rgba.size());
    }

    std::vector<std::uint8_t> bytes;
};

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : p(data), left(size) {}
    explicit ByteReader(const std::vector<std::uint8_t>& v) : ByteReader(v.data(), v.size()) {}

    /// False once any read ran short or a count did not fit; every later
    /// read then gives zeros.
    bool Ok() const { return ok; }
    bool AtEnd() const { return ok && left == 0; }
    void Fail() { ok = false; }

    std::uint16_t U16() {
        std::uint8_t b[2] = {};
        Take(b, 2);
        return std::uint16_t(b[0] | b[1] << 8);
    }
    std::uint32_t U32() {
        std::uint8_t b[4] = {};
        Take(b, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    std::uint64_t U64() {
        const std::uint64_t lo = U32();
        return lo | std::uint64_t(U32()) << 32;
    }
    float F32() {
        const std::uint32_t u = U32();
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    bool Bool() {
        std::uint8_t b = 0;
        Take(&b, 1);
        if (b > 1) ok = false;
        return b == 1;
    }
    /// A count of items of at least `minItemBytes` each that must still fit.
    std::size_t Count(std::size_t minItemBytes) {
        const std::size_t n = U32();
        if (minItemBytes > 0 && n > left / minItemBytes) {
            ok = false;
            return 0;
        }
        return n;
    }
    std::string String() {
        const std::size_t n = Count(1);
        std::string s(n, '\0');
        Take(s.data(), n);
        return ok ? s : std::string();
    }
    Vec2 Point() {
        const float x = F32();
        return {x, F32()};
    }
    std::vector<Vec2> Points() {
        std::vector<Vec2> pts(Count(8));
        for (Vec2& v : pts) v = Point();
        return pts;
    }
    /// A picture: its size, then exactly width * height * 4 bytes.
    Image Picture() {
        const std::uint64_t w = U32(), h = U32();
        if (!ok || w == 0 || h == 0 || w > 16384 || h > 16384 || w * h * 4 > left) {
            ok = false;
            return {};
        }
        Image img{int(w), int(h)};
        Take(img.rgba.data(), img.rgba.size());
        return ok ? img : Image();
    }

private:
    void Take(void* out, std::size_t n) {
        if (!ok || n > left) {
            ok = false;
            left = 0;
            if (n) std::memset(out, 0, n);
            return;
        }
        if (n) std::memcpy(out, p, n);
        p += n;
        left -= n;
    }

    const std::uint8_t* p;
    std::size_t left;
    bool ok = true;
};

}  // namespace engine
