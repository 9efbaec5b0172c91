// The physics step: the engine's own trigger pass over Box2D's shapes and
// narrow phase, with no b2World.
//
// Every collider in this game is a trigger and every body follows its
// transform: nothing is moved by a solver, and all the game asks is which
// collider pairs touch, when a pair begins to touch (OnTriggerEnter) and
// which colliders hold a point. A b2World answered that at a price paid
// every step: each walker's and vehicle's pieces moved in its broad phase, a
// walk frame's pieces taken out and put back at every frame swap, islands
// and contact lists kept for a solver with nothing to solve. So each
// collider keeps its convex pieces as Box2D shapes in body space (made again
// only when the outline, the shape's fields or the scale and mirror change)
// and the transform a Box2D body would have, and each step tests the pairs
// itself with b2TestOverlap, the test Box2D makes for a sensor contact, on
// the same shapes and transforms: the answers are Box2D's. Switching a walk
// frame's collider off and the next one on costs a flag.
//
// Which pairs are tested. Box2D makes a contact only between bodies that
// pass b2Body::ShouldCollide, which needs one of them dynamic; so a collider
// is dynamic when the Rigidbody2D on its object or an ancestor is Dynamic
// (the balls: gravity scale 0, moved by their transform), and static
// otherwise (no rigidbody, a kinematic or a static one: walkers, vehicles,
// wheels). Two static colliders never touch, nor do two colliders of one
// rigidbody. Every pair the game needs (ball vs walker outline, vehicle
// body, wheel) has the dynamic ball on one side.
//
// Each step tests every dynamic collider against every other collider in
// the step: boxes first (each holds its shape's bounding box and a margin,
// so no pair the narrow phase would call touching is rejected, as Box2D's
// broad phase keeps every pair whose bounding boxes overlap), then
// b2TestOverlap piece by piece, a polygon before a circle as Box2D's
// contacts order them. A pair touches while any of its piece pairs does: a
// ball over two pieces of one outline is one contact.
//
// A contact begins when a pair that did not touch after the last step
// touches now. What ends a Box2D contact at once ends it here too, so that
// the next step begins it again: switching a collider off or making its
// object inactive, destroying it, a new body type or rigidbody, and a new
// outline or scale that changes the number of its pieces (Box2D makes new
// fixtures then). An outline reshaped into as many pieces keeps its
// contacts, as Box2D's fixtures reshaped in place do.
//
// The contacts that begin in one step are told in creation order: the
// dynamic colliders in the order they were made, each one's new contacts in
// the order the other colliders were made (a pair of two dynamic ones in the
// earlier one's turn). Box2D's own order followed its contact list.

#include "engine/physics/Physics2D.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_common.h>
#include <box2d/b2_math.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

// Per-collider state in the step. Lives as long as the collider.
struct ColliderState {
    /// One convex piece as a Box2D shape in body space, with its bounding box there.
    struct Piece {
        bool circle = false;
        b2CircleShape c;
        b2PolygonShape p;
        b2AABB box;
        const b2Shape* shape() const { return circle ? static_cast<const b2Shape*>(&c) : &p; }
    };

    // What a Box2D body would be: `placed` while a body exists (from the
    // first step that places the collider until it is destroyed, reset or
    // gets another body type), `inStep` while it is enabled.
    bool placed = false;
    bool inStep = false;
    bool dynamic = false;
    const Rigidbody2D* rigidbody = nullptr;  // pairs within one rigidbody never touch

    // attachedRigidbody() as last found, and the generations it holds for:
    // looking it up asks every component of the object and its ancestors.
    Rigidbody2D* foundRigidbody = nullptr;
    std::uint64_t foundForHierarchy = 0, foundForBodies = 0;
    b2Transform xf;                         // the body's transform, kept as Box2D keeps it

    // The rotation and the rotation-free linear part of the last world
    // matrix seen, so that a step in which only the position moved (walkers
    // walking) does no trigonometry.
    bool haveMatrix = false;
    float matrix[4] = {1, 0, 0, 1};
    float angle = 0;
    float rest[4] = {1, 0, 0, 1};

    // What the pieces were made from: the linear part and the shape fields.
    bool haveGeometry = false;
    float linear[4] = {1, 0, 0, 1};
    /// The shape fields the pieces were made from (offset, trigger, radius or size).
    struct ShapeKey {
        float v[5] = {0, 0, 0, 0, 0};
        bool operator==(const ShapeKey&) const = default;
    } shapeKey;

    // Polygon outlines: convex pieces in local space, kept per outline.
    std::vector<Vec2> outline;
    std::vector<std::vector<Vec2>> pieces;

    std::vector<Piece> shapes;  // in body space

    // A polygon's pieces for the linear part before the last one, kept: a
    // walker that turns round goes back and forth between two, and a walk
    // frame shown again after a turn makes nothing.
    bool haveSpare = false;
    float spareLinear[4] = {1, 0, 0, 1};
    std::vector<Piece> spare;
    b2AABB box;                 // every piece, body space
    b2AABB worldBox;            // every piece where the collider stands now, with the margin
};

namespace {

using Piece = ColliderState::Piece;

// Moves on whenever a Rigidbody2D is made or destroyed; with the hierarchy's
// generation it says when a collider's rigidbody must be looked up again.
std::uint64_t gBodiesGeneration = 1;

/// The same outline: bit for bit (the common case, and quick), else by value.
bool SameOutline(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    static_assert(sizeof(Vec2) == 2 * sizeof(float));
    if (a.size() != b.size()) return false;
    if (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec2)) == 0) return true;
    return a == b;
}

// Added to every bounding box tested. b2TestOverlap calls shapes closer
// than 10 * b2_epsilon touching, and a box made from a turned box is larger
// than the shape's, never smaller, so this only has to cover rounding.
constexpr float kBoxMargin = 0.01f;

struct Event {
    Ref<Collider2D> a, b;
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

PairKey KeyOf(const Collider2D* a, const Collider2D* b) {
    auto x = a->InstanceId(), y = b->InstanceId();
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

/// A pair found touching in this step, its sides in the order they are told.
struct Found {
    PairKey key;
    Collider2D* a;
    Collider2D* b;
};

struct State {
    State() {
        // Room for a full field's colliders and contacts, so that a ball
        // kicked or a vehicle switched on makes no list in the step.
        colliders.reserve(256);
        live.reserve(256);
        touching.reserve(64);
        found.reserve(64);
        began.reserve(64);
        delivering.reserve(64);
    }
    std::vector<Collider2D*> colliders;  // every collider that exists, creation order
    std::vector<Collider2D*> live;       // those in the step with a shape, creation order (SyncAll)
    std::vector<Ref<Rigidbody2D>> pendingMoves;
    // Touching collider pairs, sorted: a sorted list, so that a new pair
    // makes no map node.
    std::vector<PairKey> touching;
    std::vector<Found> found;  // the step's touching pairs while it looks for them
    std::vector<Event> began;
    std::vector<Event> delivering;  // the step's began events while they are handed out
    std::vector<Ref<Component>> spareTargets;
    std::vector<Piece> scratch;  // BuildPieces' list, reused from call to call
};

// Never destroyed: colliders owned by scenes may outlive any static here.
State& S() {
    static State* s = new State;
    return *s;
}

bool IsTouching(const PairKey& key) {
    const auto& t = S().touching;
    return std::binary_search(t.begin(), t.end(), key);
}

/// Ends every contact of the collider (a Box2D body disabled or destroyed,
/// or its fixtures remade).
void EndContacts(const Collider2D* c) {
    const std::uint64_t id = c->InstanceId();
    auto& t = S().touching;
    t.erase(std::remove_if(t.begin(), t.end(), [id](const PairKey& k) { return k.first == id || k.second == id; }),
            t.end());
}

bool Finite(float v) { return std::isfinite(v); }

bool Overlap(const b2AABB& a, const b2AABB& b) {
    return !(b.lowerBound.x > a.upperBound.x || b.lowerBound.y > a.upperBound.y || a.lowerBound.x > b.upperBound.x ||
             a.lowerBound.y > b.upperBound.y);
}

/// A body-space box where the transform puts it, grown by the margin: it
/// holds every point of the box turned and moved.
b2AABB WorldBox(const b2AABB& local, const b2Transform& xf) {
    const b2Vec2 centre = b2Mul(xf, local.GetCenter());
    const b2Vec2 half = local.GetExtents();
    const float c = std::fabs(xf.q.c), s = std::fabs(xf.q.s);
    const b2Vec2 reach(c * half.x + s * half.y + kBoxMargin, s * half.x + c * half.y + kBoxMargin);
    b2AABB out;
    out.lowerBound = centre - reach;
    out.upperBound = centre + reach;
    return out;
}

/// True when a piece of `x` and a piece of `y` overlap (b2TestOverlap on the
/// pieces, a polygon first).
bool PiecesTouch(const ColliderState& x, const ColliderState& y) {
    for (const Piece& px : x.shapes) {
        const b2AABB bx = WorldBox(px.box, x.xf);
        if (!Overlap(bx, y.worldBox)) continue;
        for (const Piece& py : y.shapes) {
            if (!Overlap(bx, WorldBox(py.box, y.xf))) continue;
            const bool touching = (py.circle || !px.circle) ? b2TestOverlap(px.shape(), 0, py.shape(), 0, x.xf, y.xf)
                                                            : b2TestOverlap(py.shape(), 0, px.shape(), 0, y.xf, x.xf);
            if (touching) return true;
        }
    }
    return false;
}

}  // namespace

struct PhysicsAccess {
    static ColliderState& Of(Collider2D* c) { return *c->state_; }
    static const ColliderState& Of(const Collider2D* c) { return *c->state_; }
    static CircleCollider2D* AsCircle(Collider2D* c) {
        return c->shape_ == Collider2D::Shape::Circle ? static_cast<CircleCollider2D*>(c) : nullptr;
    }
    static BoxCollider2D* AsBox(Collider2D* c) {
        return c->shape_ == Collider2D::Shape::Box ? static_cast<BoxCollider2D*>(c) : nullptr;
    }
    static PolygonCollider2D* AsPolygon(Collider2D* c) {
        return c->shape_ == Collider2D::Shape::Polygon ? static_cast<PolygonCollider2D*>(c) : nullptr;
    }
    static bool IsCircle(const Collider2D* c) { return c->shape_ == Collider2D::Shape::Circle; }
    static void ApplyMove(Rigidbody2D* rb) {
        if (!rb->hasTarget_) return;
        rb->hasTarget_ = false;
        Transform* t = rb->transform();
        Vec3 p = t->position();
        t->SetPosition({rb->target_.x, rb->target_.y, p.z});
    }

    /// Forgets the collider's place in the step (its object is gone, or the
    /// world was reset): the next step places and shapes it afresh.
    static void Remove(Collider2D* c) {
        ColliderState& cs = *c->state_;
        if (cs.inStep) EndContacts(c);
        cs.placed = false;
        cs.inStep = false;
        cs.haveGeometry = false;
        cs.shapes.clear();
    }

    /// Takes a collider out of the step but keeps its pieces, so switching
    /// it on again (a walker's next walk frame) makes nothing.
    static void SwitchOff(Collider2D* c) {
        ColliderState& cs = *c->state_;
        if (!cs.inStep) return;
        cs.inStep = false;
        EndContacts(c);
    }

    // One convex piece in body space, or nothing when Box2D could not hold it
    // (too few distinct points, no area). Box2D asserts on such input, so
    // everything it would reject is filtered here first.
    static bool MakePolygon(const Vec2* pts, std::size_t count, b2PolygonShape& out) {
        // Weld points closer than Box2D's own weld distance (doubled for margin).
        const float weld = b2_linearSlop;
        b2Vec2 unique[b2_maxPolygonVertices];
        std::size_t n = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Vec2 v = pts[i];
            if (!Finite(v.x) || !Finite(v.y)) return false;
            b2Vec2 p(v.x, v.y);
            bool close = false;
            for (std::size_t k = 0; k < n; ++k) close = close || b2DistanceSquared(unique[k], p) < weld * weld;
            if (close) continue;
            if (n == std::size_t(b2_maxPolygonVertices)) return false;
            unique[n++] = p;
        }
        if (n < 3) return false;
        // Hull area (shoelace over the angular order around the centroid).
        b2Vec2 c(0, 0);
        for (std::size_t k = 0; k < n; ++k) c += unique[k];
        c *= 1.0f / float(n);
        // Angular order without trigonometry: the half (below or above the
        // centroid, the angle's range (-pi, 0] or (0, pi]) and then the turn.
        auto half = [&](const b2Vec2& p) {
            const float dy = p.y - c.y;
            return dy > 0 || (dy == 0 && p.x - c.x < 0) ? 1 : 0;
        };
        std::sort(unique, unique + n, [&](const b2Vec2& l, const b2Vec2& r) {
            const int hl = half(l), hr = half(r);
            if (hl != hr) return hl < hr;
            return b2Cross(l - c, r - c) > 0;
        });
        float area = 0;
        for (std::size_t i = 0; i < n; ++i) area += b2Cross(unique[i], unique[(i + 1) % n]);
        if (!(area * 0.5f > 1e-5f)) return false;
        out.Set(unique, int(n));
        return out.m_count >= 3;
    }

    static ColliderState::ShapeKey ShapeKey(Collider2D* col) {
        ColliderState::ShapeKey key;
        key.v[0] = col->offset.x;
        key.v[1] = col->offset.y;
        key.v[2] = col->isTrigger ? 1.0f : 0.0f;  // triggers have no skin
        if (auto* circle = AsCircle(col)) {
            key.v[3] = circle->radius;
        } else if (auto* box = AsBox(col)) {
            key.v[3] = box->size.x;
            key.v[4] = box->size.y;
        }
        return key;  // polygon outlines are compared separately
    }

    /// The pieces in body space, in the scratch list.
    static const std::vector<Piece>& BuildPieces(Collider2D* col, ColliderState& cs, const float L[4]) {
        auto apply = [&](Vec2 v) { return Vec2{L[0] * v.x + L[1] * v.y, L[2] * v.x + L[3] * v.y}; };
        std::vector<Piece>& out = S().scratch;
        out.clear();
        Vec2 off = col->offset;
        if (auto* circle = AsCircle(col)) {
            float sx = std::sqrt(L[0] * L[0] + L[2] * L[2]), sy = std::sqrt(L[1] * L[1] + L[3] * L[3]);
            float r = circle->radius * std::max(sx, sy);
            if (Finite(r) && r > 1e-4f) {
                Piece piece;
                piece.circle = true;
                Vec2 center = apply(off);
                piece.c.m_p.Set(center.x, center.y);
                piece.c.m_radius = r;
                out.push_back(piece);
            }
        } else if (auto* box = AsBox(col)) {
            Vec2 h = box->size * 0.5f;
            Piece piece;
            const Vec2 corners[4] = {apply(off + Vec2{-h.x, -h.y}), apply(off + Vec2{h.x, -h.y}),
                                     apply(off + Vec2{h.x, h.y}), apply(off + Vec2{-h.x, h.y})};
            if (MakePolygon(corners, 4, piece.p)) out.push_back(piece);
        } else if (auto* poly = AsPolygon(col)) {
            if (!SameOutline(poly->points, cs.outline)) {
                cs.outline = poly->points;
                cs.pieces = Physics2D::ConvexPiecesShared(cs.outline);
            }
            for (auto& src : cs.pieces) {
                Vec2 pts[b2_maxPolygonVertices];
                if (src.size() > std::size_t(b2_maxPolygonVertices)) continue;
                for (std::size_t i = 0; i < src.size(); ++i) pts[i] = apply(src[i] + off);
                Piece piece;
                if (MakePolygon(pts, src.size(), piece.p)) out.push_back(piece);
            }
        }
        // Box2D pads polygons with a skin (b2_polygonRadius) for its solver;
        // a trigger only reports overlaps, so it takes the outline exactly
        // as given, as drawn.
        if (col->isTrigger)
            for (Piece& piece : out)
                if (!piece.circle) piece.p.m_radius = 0;
        // The bounding boxes in body space (an identity transform gives them
        // as Box2D computes them, the skin included).
        b2Transform identity;
        identity.SetIdentity();
        for (Piece& piece : out) piece.shape()->ComputeAABB(&piece.box, identity, 0);
        return out;
    }

    /// Takes the new pieces. As many pieces of the same kinds are Box2D's
    /// fixtures reshaped in place: the contacts stay (a ball scaled inside a
    /// trigger does not begin again). Any other layout is new fixtures,
    /// whose contacts begin anew.
    static void SetShapes(Collider2D* col, ColliderState& cs, const std::vector<Piece>& pieces, const b2Vec2& position) {
        bool sameLayout = pieces.size() == cs.shapes.size();
        for (std::size_t i = 0; sameLayout && i < pieces.size(); ++i) sameLayout = cs.shapes[i].circle == pieces[i].circle;
        if (sameLayout) cs.xf.Set(position, cs.angle);  // as b2Body::SetTransform after the reshape
        else EndContacts(col);
        cs.shapes = pieces;
        if (cs.shapes.empty()) return;
        cs.box = cs.shapes.front().box;
        for (const Piece& piece : cs.shapes) cs.box.Combine(piece.box);
    }

    // Places (or shapes, switches off, forgets) one collider after its
    // object's current state.
    static void Sync(Collider2D* col) {
        ColliderState& cs = *col->state_;
        GameObject* go = col->gameObject();
        bool want = go && go->IsAlive() && col->live_ && col->isActiveAndEnabled();
        Affine m;
        if (want) {
            m = col->transform()->LocalToWorld();
            want = Finite(m.a) && Finite(m.b) && Finite(m.c) && Finite(m.d) && Finite(m.tx) && Finite(m.ty);
        }
        if (!want) {
            // Switched off or made inactive: kept for when it comes back.
            // A destroyed object's collider forgets its place.
            if (go && go->IsAlive()) SwitchOff(col);
            else Remove(col);
            return;
        }

        // World = R(angle) * L: the transform carries position and rotation,
        // the pieces carry scale and mirror (L is what is left after the
        // rotation).
        if (!cs.haveMatrix || m.a != cs.matrix[0] || m.b != cs.matrix[1] || m.c != cs.matrix[2] ||
            m.d != cs.matrix[3]) {
            const float angle = (std::fabs(m.a) + std::fabs(m.b) > 1e-12f) ? std::atan2(m.b, m.a) : 0.0f;
            const float cs_ = std::cos(angle), sn = std::sin(angle);
            cs.angle = angle;
            cs.rest[0] = cs_ * m.a + sn * m.b;
            cs.rest[1] = cs_ * m.c + sn * m.d;
            cs.rest[2] = -sn * m.a + cs_ * m.b;
            cs.rest[3] = -sn * m.c + cs_ * m.d;
            cs.matrix[0] = m.a, cs.matrix[1] = m.b, cs.matrix[2] = m.c, cs.matrix[3] = m.d;
            cs.haveMatrix = true;
        }
        const float angle = cs.angle;
        const float* L = cs.rest;

        if (cs.foundForHierarchy != GameObject::HierarchyGeneration() || cs.foundForBodies != gBodiesGeneration) {
            cs.foundRigidbody = col->attachedRigidbody();
            cs.foundForHierarchy = GameObject::HierarchyGeneration();
            cs.foundForBodies = gBodiesGeneration;
        }
        const Rigidbody2D* rb = cs.foundRigidbody;
        const bool dynamic = rb && rb->bodyType == Rigidbody2D::BodyType::Dynamic;
        const b2Vec2 position(m.tx, m.ty);
        if (cs.placed && (cs.dynamic != dynamic || cs.rigidbody != rb)) Remove(col);
        if (!cs.placed) {
            cs.placed = true;
            cs.inStep = true;
            cs.dynamic = dynamic;
            cs.rigidbody = rb;
            cs.xf.Set(position, angle);
        } else if (!cs.inStep) {
            // Back where it stands now before its contacts are looked for.
            cs.xf.Set(position, angle);
            cs.inStep = true;
        }

        const ColliderState::ShapeKey key = ShapeKey(col);
        bool outlineChanged = false;
        if (auto* poly = AsPolygon(col)) outlineChanged = !SameOutline(poly->points, cs.outline);
        bool geometryChanged = !cs.haveGeometry || outlineChanged || key != cs.shapeKey ||
                               std::fabs(L[0] - cs.linear[0]) > 1e-6f || std::fabs(L[1] - cs.linear[1]) > 1e-6f ||
                               std::fabs(L[2] - cs.linear[2]) > 1e-6f || std::fabs(L[3] - cs.linear[3]) > 1e-6f;
        if (geometryChanged) {
            const bool onlyTurned = AsPolygon(col) && cs.haveGeometry && !outlineChanged && key == cs.shapeKey;
            if (onlyTurned) {
                // The same pieces as made anew, taken from the spare when it
                // was made for exactly this linear part; the current ones
                // become the spare.
                const bool fromSpare = cs.haveSpare && std::equal(L, L + 4, cs.spareLinear);
                if (fromSpare) S().scratch = cs.spare;
                const std::vector<Piece>& next = fromSpare ? S().scratch : BuildPieces(col, cs, L);
                cs.spare = cs.shapes;
                std::copy(cs.linear, cs.linear + 4, cs.spareLinear);
                cs.haveSpare = true;
                SetShapes(col, cs, next, position);
            } else {
                cs.haveSpare = false;
                SetShapes(col, cs, BuildPieces(col, cs, L), position);
            }
            std::copy(L, L + 4, cs.linear);
            cs.shapeKey = key;
            cs.haveGeometry = true;
        }
        // Moved as b2Body::SetTransform was called: a turn of less than a
        // ten-millionth of a radian alone keeps the old rotation.
        if (cs.xf.p.x != position.x || cs.xf.p.y != position.y || std::fabs(cs.xf.q.GetAngle() - angle) > 1e-7f)
            cs.xf.Set(position, angle);
        if (!cs.shapes.empty()) {
            cs.worldBox = WorldBox(cs.box, cs.xf);
            S().live.push_back(col);
        }
    }

    static void SyncAll() {
        State& s = S();
        s.live.clear();
        // Sync runs no game code, so the list cannot change under it.
        for (Collider2D* c : s.colliders) {
            // Switched off (a walker's other walk frames): OnDisable took it
            // out of the step already, and there is nothing more to do.
            if (!c->live_) continue;
            Sync(c);
        }
    }

    /// The pairs touching now, and the events of those that begin.
    static void FindContacts() {
        State& s = S();
        s.found.clear();
        const std::size_t n = s.live.size();
        for (std::size_t i = 0; i < n; ++i) {
            Collider2D* d = s.live[i];
            const ColliderState& ds = *d->state_;
            if (!ds.dynamic) continue;
            for (std::size_t j = 0; j < n; ++j) {
                Collider2D* o = s.live[j];
                const ColliderState& os = *o->state_;
                if (j == i || (os.dynamic && j < i)) continue;  // a dynamic pair in the earlier one's turn
                if (ds.rigidbody && ds.rigidbody == os.rigidbody) continue;
                if (!Overlap(ds.worldBox, os.worldBox) || !PiecesTouch(os, ds)) continue;
                // A polygon's side first, as Box2D's contact holds a polygon
                // and a circle; else the side that is not this step's turn.
                const bool swap = IsCircle(o) && !IsCircle(d);
                s.found.push_back({KeyOf(d, o), swap ? d : o, swap ? o : d});
            }
        }
        for (const Found& f : s.found)
            if (!IsTouching(f.key) && (f.a->isTrigger || f.b->isTrigger)) s.began.push_back({f.a, f.b});
        s.touching.clear();
        for (const Found& f : s.found) s.touching.push_back(f.key);
        std::sort(s.touching.begin(), s.touching.end());
    }
};

// --- Rigidbody2D ---

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    if (!hasTarget_) S().pendingMoves.push_back(this);
    target_ = worldPosition;
    hasTarget_ = true;
}

void Rigidbody2D::SetPosition(Vec2 worldPosition) {
    hasTarget_ = false;
    if (Transform* t = transform()) t->SetPosition({worldPosition.x, worldPosition.y, t->position().z});
}

Vec2 Rigidbody2D::position() const {
    Transform* t = transform();
    return t ? t->position().xy() : Vec2{};
}

void Rigidbody2D::OnDisable() { hasTarget_ = false; }

Rigidbody2D::Rigidbody2D() { ++gBodiesGeneration; }

Rigidbody2D::~Rigidbody2D() { ++gBodiesGeneration; }

// --- Collider2D ---

Collider2D::Collider2D(Shape shape) : state_(std::make_unique<ColliderState>()), shape_(shape) {
    S().colliders.push_back(this);
    state_->shapes.reserve(1);  // a circle's or a box's one, so its first step makes no list
}

Collider2D::~Collider2D() {
    PhysicsAccess::Remove(this);
    auto& list = S().colliders;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Collider2D::OnEnable() { live_ = true; }

void Collider2D::OnDisable() {
    live_ = false;
    PhysicsAccess::SwitchOff(this);  // contacts end now, not at the next step
}

bool Collider2D::inWorld() const { return state_->inStep && !state_->shapes.empty(); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (GameObject* go = t->gameObject())
            if (auto* rb = go->GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}

// --- PolygonCollider2D ---

void PolygonCollider2D::SetPoints(std::vector<Vec2> outline) {
    points = std::move(outline);
    ColliderState& cs = PhysicsAccess::Of(this);
    cs.outline = points;
    cs.pieces = Physics2D::ConvexPiecesShared(cs.outline);
    cs.haveGeometry = false;  // the shapes are made from them in the next step
    cs.shapes.reserve(cs.pieces.size());
    cs.spare.reserve(cs.pieces.size());
    S().scratch.reserve(cs.pieces.size());
}

// --- Physics2D ---

namespace Physics2D {

namespace {

// Calls OnTriggerEnter(other) on the components of `self`'s object. Every call
// can disable or destroy things, so each target is re-checked before its call.
void Deliver(Collider2D* self, const Ref<Collider2D>& other) {
    GameObject* go = self->gameObject();
    if (!go) return;
    // A list kept from call to call (taken, so that a call inside a handler
    // gets a fresh one).
    std::vector<Ref<Component>> targets = std::move(S().spareTargets);
    targets.clear();
    go->ForEachComponent<Component>([&](Component* c) { targets.emplace_back(c); });
    for (auto& ref : targets) {
        Collider2D* o = other.get();
        if (!o) break;
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        c->OnTriggerEnter(*o);
    }
    targets.clear();
    S().spareTargets = std::move(targets);
}

}  // namespace

void Install() {
    Reset();
    Engine::SetPhysicsStepHook([] { Step(Time::fixedDeltaTime); });
}

void Step(float) {
    State& s = S();

    // Contacts are found where everything stands now, which is where it was
    // last drawn; kinematic movement requested during FixedUpdate lands
    // after them (and after their callbacks, which see the same places), as
    // a body moved by the step: the next step's contacts see it.
    PhysicsAccess::SyncAll();
    PhysicsAccess::FindContacts();

    // Game code runs now, when it may switch colliders off or destroy
    // objects. Swapped with a list kept for the next step, as the moves below.
    std::vector<Event>& events = s.delivering;
    events.clear();
    std::swap(events, s.began);
    for (auto& e : events) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        // Skipped when an earlier callback switched either side off or destroyed it.
        if (!a || !b || !a->inWorld() || !b->inWorld() || !IsTouching(KeyOf(a, b))) continue;
        Deliver(a, e.b);
        if (Collider2D* bb = e.b.get()) Deliver(bb, e.a);
    }
    events.clear();

    // Swapped with a list kept for the next step, so no step allocates one.
    static std::vector<Ref<Rigidbody2D>> moves;
    moves.clear();
    std::swap(moves, s.pendingMoves);
    for (auto& ref : moves)
        if (Rigidbody2D* rb = ref.get(); rb && rb->gameObject() && rb->gameObject()->activeInHierarchy())
            PhysicsAccess::ApplyMove(rb);
}

void Reset() {
    State& s = S();
    for (Collider2D* c : s.colliders) PhysicsAccess::Remove(c);
    s.live.clear();
    s.touching.clear();
    s.began.clear();
    s.pendingMoves.clear();
    gravity = {0, -9.81f};
    gravity3D = {0, -9.81f, 0};
}

int ContactCount() { return int(S().touching.size()); }

std::vector<Collider2D*> OverlapPointAll(Vec2 p) {
    PhysicsAccess::SyncAll();
    const b2Vec2 point(p.x, p.y);
    std::vector<Collider2D*> hits;
    // The step's list is in creation order, so the answer is too.
    for (Collider2D* c : S().live) {
        const ColliderState& cs = PhysicsAccess::Of(c);
        const b2AABB& box = cs.worldBox;
        if (point.x < box.lowerBound.x || point.x > box.upperBound.x || point.y < box.lowerBound.y ||
            point.y > box.upperBound.y)
            continue;
        for (const Piece& piece : cs.shapes)
            if (piece.shape()->TestPoint(cs.xf, point)) {
                hits.push_back(c);
                break;
            }
    }
    return hits;
}

Collider2D* OverlapPoint(Vec2 p) {
    auto hits = OverlapPointAll(p);
    return hits.empty() ? nullptr : hits.front();
}

}  // namespace Physics2D

}  // namespace engine
