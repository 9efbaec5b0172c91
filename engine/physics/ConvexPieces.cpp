// Splitting a closed outline into convex pieces that Box2D polygons can hold:
// ear-clipping triangulation, then a greedy merge of neighbouring triangles
// while the result stays convex and within the vertex limit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/Geometry.h"
#include "engine/physics/Physics2D.h"

namespace engine::Physics2D {

namespace {

constexpr int kMaxVertices = 8;  // b2_maxPolygonVertices

float Cross3(Vec2 o, Vec2 a, Vec2 b) { return Cross(a - o, b - o); }

// Removes repeated points and vertices that lie on the line through their
// neighbours (spikes included); they carry no area and confuse ear tests.
std::vector<Vec2> Clean(const std::vector<Vec2>& in, float scale) {
    std::vector<Vec2> p;
    for (Vec2 v : in)
        if (std::isfinite(v.x) && std::isfinite(v.y)) p.push_back(v);
    const float weld = 1e-6f * scale;
    bool changed = true;
    while (changed && p.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
            size_t n = p.size();
            Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
            Vec2 e1 = cur - prev, e2 = next - cur;
            bool duplicate = e1.Length() <= weld;
            bool collinear = std::fabs(Cross(e1, e2)) <= 1e-6f * e1.Length() * e2.Length() + 1e-12f;
            if (duplicate || collinear) {
                p.erase(p.begin() + long(i));
                changed = true;
                --i;
            }
        }
    }
    if (p.size() < 3) p.clear();
    return p;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Counter-clockwise triangle; points on an edge count as inside so that an
    // ear never swallows a vertex touching it.
    return Cross3(a, b, p) >= 0 && Cross3(b, c, p) >= 0 && Cross3(c, a, p) >= 0;
}

std::vector<std::vector<int>> Triangulate(const std::vector<Vec2>& p) {
    std::vector<int> left(p.size());
    for (size_t i = 0; i < p.size(); ++i) left[i] = int(i);
    std::vector<std::vector<int>> tris;
    while (left.size() > 3) {
        const size_t n = left.size();
        size_t ear = n;
        float bestConvex = 0;
        size_t bestConvexAt = n;
        for (size_t i = 0; i < n && ear == n; ++i) {
            int a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
            float turn = Cross3(p[a], p[b], p[c]);
            if (turn <= 0) continue;  // reflex or flat: not an ear
            if (turn > bestConvex) bestConvex = turn, bestConvexAt = i;
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                int v = left[j];
                if (v == a || v == b || v == c) continue;
                if ((p[v] - p[a]).SqrLength() == 0 || (p[v] - p[b]).SqrLength() == 0 || (p[v] - p[c]).SqrLength() == 0)
                    continue;  // the outline touches itself here
                if (InTriangle(p[v], p[a], p[b], p[c])) empty = false;
            }
            if (empty) ear = i;
        }
        // A self-crossing outline can have no proper ear; clip the most convex
        // corner (or any corner) so the loop always ends.
        if (ear == n) ear = bestConvexAt != n ? bestConvexAt : 0;
        tris.push_back({left[(ear + n - 1) % n], left[ear], left[(ear + 1) % n]});
        left.erase(left.begin() + long(ear));
    }
    tris.push_back(left);
    return tris;
}

bool IsConvex(const std::vector<int>& poly, const std::vector<Vec2>& p) {
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[poly[i]], b = p[poly[(i + 1) % n]], c = p[poly[(i + 2) % n]];
        float turn = Cross3(a, b, c);
        if (turn < -1e-6f * (b - a).Length() * (c - b).Length()) return false;
    }
    return true;
}

// Joins two counter-clockwise polygons that share the edge u->v (in `a`) and
// v->u (in `b`); empty when they share no edge.
std::vector<int> Join(const std::vector<int>& a, const std::vector<int>& b) {
    const size_t na = a.size(), nb = b.size();
    for (size_t i = 0; i < na; ++i) {
        int u = a[i], v = a[(i + 1) % na];
        for (size_t j = 0; j < nb; ++j) {
            if (b[j] != v || b[(j + 1) % nb] != u) continue;
            std::vector<int> out;
            for (size_t k = 0; k < na; ++k) out.push_back(a[(i + 1 + k) % na]);  // v ... u
            for (size_t k = 2; k < nb; ++k) out.push_back(b[(j + k) % nb]);      // after u, before v
            return out;
        }
    }
    return {};
}

}  // namespace

std::vector<std::vector<Vec2>> ConvexPieces(const std::vector<Vec2>& outline) {
    float scale = 0;
    for (Vec2 v : outline)
        if (std::isfinite(v.x) && std::isfinite(v.y)) scale = std::max({scale, std::fabs(v.x), std::fabs(v.y)});
    if (scale <= 0) return {};
    std::vector<Vec2> p = Clean(outline, scale);
    if (p.size() < 3) return {};
    float area = SignedArea(p);
    const float minArea = 1e-7f * scale * scale;
    if (!(std::fabs(area) > minArea)) return {};
    if (area < 0) std::reverse(p.begin(), p.end());

    std::vector<std::vector<int>> polys;
    for (auto& t : Triangulate(p))
        if (t.size() == 3 && Cross3(p[t[0]], p[t[1]], p[t[2]]) * 0.5f > minArea) polys.push_back(t);

    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < polys.size() && !merged; ++i)
            for (size_t j = i + 1; j < polys.size() && !merged; ++j) {
                if (polys[i].size() + polys[j].size() - 2 > size_t(kMaxVertices)) continue;
                std::vector<int> joined = Join(polys[i], polys[j]);
                if (joined.empty() || !IsConvex(joined, p)) continue;
                polys[i] = std::move(joined);
                polys.erase(polys.begin() + long(j));
                merged = true;
            }
    }

    std::vector<std::vector<Vec2>> out;
    for (auto& poly : polys) {
        std::vector<Vec2> piece;
        for (int k : poly) piece.push_back(p[k]);
        out.push_back(std::move(piece));
    }
    return out;
}

namespace {

struct SharedEntry {
    std::vector<Vec2> outline;
    std::vector<std::vector<Vec2>> pieces;
};
struct SharedPieces {
    std::mutex mutex;
    std::unordered_multimap<std::size_t, SharedEntry> made;
};
SharedPieces& Shared() {
    static SharedPieces s;
    return s;
}

std::size_t OutlineHash(const std::vector<Vec2>& outline) {
    std::size_t hash = outline.size();
    for (Vec2 v : outline) {
        std::uint32_t x, y;
        std::memcpy(&x, &v.x, 4);
        std::memcpy(&y, &v.y, 4);
        hash = (hash * 1000003u) ^ x;
        hash = (hash * 1000003u) ^ y;
    }
    return hash;
}

// The kept pieces of the outline, or null; under the lock.
const std::vector<std::vector<Vec2>>* Find(SharedPieces& s, std::size_t hash, const std::vector<Vec2>& outline) {
    auto [a, b] = s.made.equal_range(hash);
    for (auto it = a; it != b; ++it)
        if (it->second.outline == outline) return &it->second.pieces;
    return nullptr;
}

}  // namespace

std::vector<std::vector<Vec2>> ConvexPiecesShared(const std::vector<Vec2>& outline) {
    SharedPieces& s = Shared();
    const std::size_t hash = OutlineHash(outline);
    {
        std::lock_guard lock(s.mutex);
        if (const auto* kept = Find(s, hash, outline)) return *kept;
    }
    // Made outside the lock; two threads may both make one, which is the same.
    auto pieces = ConvexPieces(outline);
    std::lock_guard lock(s.mutex);
    if (!Find(s, hash, outline)) s.made.emplace(hash, SharedEntry{outline, pieces});
    return pieces;
}

void KeepConvexPieces(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>> pieces) {
    SharedPieces& s = Shared();
    const std::size_t hash = OutlineHash(outline);
    std::lock_guard lock(s.mutex);
    if (!Find(s, hash, outline)) s.made.emplace(hash, SharedEntry{outline, std::move(pieces)});
}

}  // namespace engine::Physics2D
