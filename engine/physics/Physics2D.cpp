// The physics world: one Box2D body per collider, placed after the collider's
// object every step, and trigger-enter dispatch after the world has stepped.
//
// Which pairs report contacts: Box2D 2.4.1 only creates a contact for a pair
// whose bodies pass b2Body::ShouldCollide (called from
// b2ContactManager::AddPair), and that returns false unless at least one of
// the two bodies is dynamic. Static/static, static/kinematic and
// kinematic/kinematic pairs therefore never begin a contact, whatever their
// shapes do. So:
//   - a collider without a Rigidbody2D in its hierarchy gets a static body;
//   - walkers and vehicles (kinematic rigidbodies), and the colliders of
//     their children (wheels), get static bodies too, moved with
//     SetTransform: a kinematic body would make the same contacts (it meets
//     only the dynamic ball as well), but the solver makes an island of each
//     one and synchronises its fixtures every step, for no motion of its own;
//   - balls carry a dynamic rigidbody; their body is "transform-driven":
//     gravity scale 0, zero velocity, placed with SetTransform every step.
// Every pair the game needs (ball vs walker outline, vehicle body, wheel)
// has the dynamic ball on one side. No body here is moved by the solver:
// fixtures are sensors and every body follows its transform.
//
// Sleeping is switched off: b2ContactManager::Collide skips pairs where
// neither body is awake, and bodies that never get velocity would fall asleep
// after half a second and stop reporting.

#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

// Per-collider state in the world. Lives as long as the collider; `body` is
// null while the collider is off.
struct ColliderBody {
    b2Body* body = nullptr;
    std::vector<b2Fixture*> fixtures;
    b2BodyType type = b2_staticBody;
    const Rigidbody2D* rigidbody = nullptr;  // contacts within one rigidbody are filtered out
    b2Vec2 position{0, 0};
    float angle = 0;

    // What the current fixtures were built from: the rotation-free linear part
    // of the world matrix and the shape fields.
    bool haveGeometry = false;
    float linear[4] = {1, 0, 0, 1};
    /// The shape fields the fixtures were made from (offset, trigger, radius or size).
    struct ShapeKey {
        float v[5] = {0, 0, 0, 0, 0};
        bool operator==(const ShapeKey&) const = default;
    } shapeKey;

    // Polygon outlines: convex pieces in local space, cached per outline.
    std::vector<Vec2> outline;
    std::vector<std::vector<Vec2>> pieces;
};

namespace {

struct Event {
    Ref<Collider2D> a, b;
};

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

PairKey KeyOf(const Collider2D* a, const Collider2D* b) {
    auto x = a->InstanceId(), y = b->InstanceId();
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

struct State;
State& S();

class Listener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
};

class Filter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

struct State {
    std::unique_ptr<b2World> world;
    Listener listener;
    Filter filter;
    std::vector<Collider2D*> colliders;  // every collider that exists, creation order
    std::vector<Ref<Rigidbody2D>> pendingMoves;
    // Touching Box2D contacts per collider pair, sorted by pair: a ball over
    // two pieces of one outline is still one contact between the two
    // colliders. A sorted list, so that a new pair makes no map node.
    std::vector<std::pair<PairKey, int>> touching;
    std::vector<Event> began;
    std::vector<Event> delivering;  // the step's began events while they are handed out
    std::vector<Ref<Component>> spareTargets;
};

// Never destroyed: colliders owned by scenes may outlive any static here.
State& S() {
    static State* s = new State;
    return *s;
}

std::vector<std::pair<PairKey, int>>::iterator TouchingAt(const PairKey& key) {
    auto& t = S().touching;
    return std::lower_bound(t.begin(), t.end(), key, [](const auto& e, const PairKey& k) { return e.first < k; });
}

void Listener::BeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b || a == b) return;
    const PairKey key = KeyOf(a, b);
    auto it = TouchingAt(key);
    if (it == S().touching.end() || it->first != key) it = S().touching.insert(it, {key, 0});
    if (++it->second == 1 && (a->isTrigger || b->isTrigger)) S().began.push_back({a, b});
}

void Listener::EndContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b || a == b) return;
    const PairKey key = KeyOf(a, b);
    auto it = TouchingAt(key);
    if (it != S().touching.end() && it->first == key && --it->second <= 0) S().touching.erase(it);
}

b2World& World() {
    State& s = S();
    if (!s.world) {
        s.world = std::make_unique<b2World>(b2Vec2(Physics2D::gravity.x, Physics2D::gravity.y));
        s.world->SetAllowSleeping(false);
        s.world->SetContactListener(&s.listener);
        s.world->SetContactFilter(&s.filter);
    }
    return *s.world;
}

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

struct PhysicsAccess {
    static ColliderBody& Body(Collider2D* c) { return *c->body_; }
    static CircleCollider2D* AsCircle(Collider2D* c) {
        return c->shape_ == Collider2D::Shape::Circle ? static_cast<CircleCollider2D*>(c) : nullptr;
    }
    static BoxCollider2D* AsBox(Collider2D* c) {
        return c->shape_ == Collider2D::Shape::Box ? static_cast<BoxCollider2D*>(c) : nullptr;
    }
    static PolygonCollider2D* AsPolygon(Collider2D* c) {
        return c->shape_ == Collider2D::Shape::Polygon ? static_cast<PolygonCollider2D*>(c) : nullptr;
    }
    static bool Live(const Collider2D* c) { return c->live_; }
    static void ApplyMove(Rigidbody2D* rb) {
        if (!rb->hasTarget_) return;
        rb->hasTarget_ = false;
        Transform* t = rb->transform();
        Vec3 p = t->position();
        t->SetPosition({rb->target_.x, rb->target_.y, p.z});
    }

    static void DestroyBody(ColliderBody& cb) {
        if (cb.body && S().world) S().world->DestroyBody(cb.body);  // ends its contacts
        cb.body = nullptr;
        cb.fixtures.clear();
        cb.haveGeometry = false;
    }

    /// Takes a collider out of the world but keeps its body and fixtures, so
    /// switching it on again (a walker's next walk frame) rebuilds nothing.
    static void SwitchOff(ColliderBody& cb) {
        if (cb.body && S().world && cb.body->IsEnabled()) cb.body->SetEnabled(false);  // ends its contacts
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

    struct Piece {
        bool circle = false;
        b2CircleShape c;
        b2PolygonShape p;
    };

    static ColliderBody::ShapeKey ShapeKey(Collider2D* col) {
        ColliderBody::ShapeKey key;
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

    /// BuildPieces' list, reused from call to call.
    static std::vector<Piece>& PieceList() {
        static std::vector<Piece> list;
        return list;
    }

    /// The pieces in body space, in PieceList.
    static const std::vector<Piece>& BuildPieces(Collider2D* col, ColliderBody& cb, const float L[4]) {
        auto apply = [&](Vec2 v) { return Vec2{L[0] * v.x + L[1] * v.y, L[2] * v.x + L[3] * v.y}; };
        std::vector<Piece>& out = PieceList();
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
            if (poly->points != cb.outline) {
                cb.outline = poly->points;
                cb.pieces = Physics2D::ConvexPiecesShared(cb.outline);
            }
            for (auto& src : cb.pieces) {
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
        return out;
    }

    static void CreateBody(ColliderBody& cb, b2BodyType type, const Rigidbody2D* rb) {
        b2BodyDef def;
        def.type = type;
        def.position = cb.position;
        def.angle = cb.angle;
        def.gravityScale = 0;  // transform-driven
        def.allowSleep = false;
        def.awake = true;
        cb.body = World().CreateBody(&def);
        cb.type = type;
        cb.rigidbody = rb;
        cb.fixtures.clear();
        cb.haveGeometry = false;
    }

    static void SetFixtures(Collider2D* col, ColliderBody& cb, const std::vector<Piece>& pieces) {
        bool sameLayout = pieces.size() == cb.fixtures.size();
        for (size_t i = 0; sameLayout && i < pieces.size(); ++i)
            sameLayout = (cb.fixtures[i]->GetType() == b2Shape::e_circle) == pieces[i].circle;
        if (sameLayout) {
            // Reshape in place: the contacts stay, so scaling a ball that is
            // inside a trigger does not begin the contact again.
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (pieces[i].circle) *static_cast<b2CircleShape*>(cb.fixtures[i]->GetShape()) = pieces[i].c;
                else *static_cast<b2PolygonShape*>(cb.fixtures[i]->GetShape()) = pieces[i].p;
            }
            cb.body->SetTransform(cb.position, cb.angle);  // refreshes the broad-phase boxes
            return;
        }
        for (b2Fixture* f : cb.fixtures) cb.body->DestroyFixture(f);
        cb.fixtures.clear();
        for (auto& piece : pieces) {
            b2FixtureDef fd;
            fd.shape = piece.circle ? static_cast<const b2Shape*>(&piece.c) : static_cast<const b2Shape*>(&piece.p);
            fd.isSensor = true;
            fd.density = 0;
            fd.userData.pointer = reinterpret_cast<uintptr_t>(col);
            cb.fixtures.push_back(cb.body->CreateFixture(&fd));
        }
    }

    // Places (or creates, reshapes, removes) one collider's body after its
    // object's current state.
    static void Sync(Collider2D* col) {
        ColliderBody& cb = *col->body_;
        GameObject* go = col->gameObject();
        bool want = go && go->IsAlive() && col->live_ && col->isActiveAndEnabled();
        Affine m;
        if (want) {
            m = col->transform()->LocalToWorld();
            want = Finite(m.a) && Finite(m.b) && Finite(m.c) && Finite(m.d) && Finite(m.tx) && Finite(m.ty);
        }
        if (!want) {
            // Switched off or made inactive: kept for when it comes back.
            // A destroyed object's collider frees its body with it.
            if (go && go->IsAlive()) SwitchOff(cb);
            else DestroyBody(cb);
            return;
        }

        // World = R(angle) * L: the body carries position and rotation, the
        // fixtures carry scale and mirror (L is what is left after the rotation).
        float angle = (std::fabs(m.a) + std::fabs(m.b) > 1e-12f) ? std::atan2(m.b, m.a) : 0.0f;
        float cs = std::cos(angle), sn = std::sin(angle);
        float L[4] = {cs * m.a + sn * m.b, cs * m.c + sn * m.d, -sn * m.a + cs * m.b, -sn * m.c + cs * m.d};

        const Rigidbody2D* rb = col->attachedRigidbody();
        b2BodyType type = b2_staticBody;
        if (rb && rb->bodyType == Rigidbody2D::BodyType::Dynamic) type = b2_dynamicBody;

        cb.position.Set(m.tx, m.ty);
        cb.angle = angle;
        if (cb.body && (cb.type != type || cb.rigidbody != rb)) DestroyBody(cb);
        if (!cb.body) CreateBody(cb, type, rb);
        if (!cb.body->IsEnabled()) {
            // Back where it stands now before its contacts are looked for.
            cb.body->SetTransform(cb.position, cb.angle);
            cb.body->SetEnabled(true);
        }

        const ColliderBody::ShapeKey key = ShapeKey(col);
        bool outlineChanged = false;
        if (auto* poly = AsPolygon(col)) outlineChanged = poly->points != cb.outline;
        bool geometryChanged = !cb.haveGeometry || outlineChanged || key != cb.shapeKey ||
                               std::fabs(L[0] - cb.linear[0]) > 1e-6f || std::fabs(L[1] - cb.linear[1]) > 1e-6f ||
                               std::fabs(L[2] - cb.linear[2]) > 1e-6f || std::fabs(L[3] - cb.linear[3]) > 1e-6f;
        if (geometryChanged) {
            SetFixtures(col, cb, BuildPieces(col, cb, L));
            std::copy(L, L + 4, cb.linear);
            cb.shapeKey = key;
            cb.haveGeometry = true;
        }
        const b2Transform& xf = cb.body->GetTransform();
        if (xf.p.x != cb.position.x || xf.p.y != cb.position.y || std::fabs(xf.q.GetAngle() - angle) > 1e-7f)
            cb.body->SetTransform(cb.position, cb.angle);
        if (cb.type == b2_dynamicBody) {
            cb.body->SetLinearVelocity({0, 0});
            cb.body->SetAngularVelocity(0);
        }
    }

    static void SyncAll() {
        World();
        // Sync runs no game code, so the list cannot change under it.
        for (Collider2D* c : S().colliders) Sync(c);
    }
};

bool Filter::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (a && b) {
        const Rigidbody2D* ra = PhysicsAccess::Body(a).rigidbody;
        if (ra && ra == PhysicsAccess::Body(b).rigidbody) return false;
    }
    return b2ContactFilter::ShouldCollide(fa, fb);
}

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

Rigidbody2D::~Rigidbody2D() = default;

// --- Collider2D ---

Collider2D::Collider2D(Shape shape) : body_(std::make_unique<ColliderBody>()), shape_(shape) {
    S().colliders.push_back(this);
    body_->fixtures.reserve(1);  // a circle's or a box's one, so its first step makes no list
}

Collider2D::~Collider2D() {
    PhysicsAccess::DestroyBody(*body_);
    auto& list = S().colliders;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Collider2D::OnEnable() { live_ = true; }

void Collider2D::OnDisable() {
    live_ = false;
    PhysicsAccess::SwitchOff(*body_);  // contacts end now, not at the next step
}

bool Collider2D::inWorld() const {
    return body_->body != nullptr && body_->body->IsEnabled() && !body_->fixtures.empty();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (GameObject* go = t->gameObject())
            if (auto* rb = go->GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}

// --- PolygonCollider2D ---

void PolygonCollider2D::SetPoints(std::vector<Vec2> outline) {
    points = std::move(outline);
    ColliderBody& cb = PhysicsAccess::Body(this);
    cb.outline = points;
    cb.pieces = Physics2D::ConvexPiecesShared(cb.outline);
    cb.haveGeometry = false;  // the fixtures are remade from them in the next step
    cb.fixtures.reserve(cb.pieces.size());
    PhysicsAccess::PieceList().reserve(cb.pieces.size());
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

bool Touching(const Collider2D* a, const Collider2D* b) {
    const PairKey key = KeyOf(a, b);
    auto it = TouchingAt(key);
    return it != S().touching.end() && it->first == key && it->second > 0;
}

}  // namespace

void Install() {
    Reset();
    Engine::SetPhysicsStepHook([] { Step(Time::fixedDeltaTime); });
}

void Step(float dt) {
    State& s = S();
    b2World& world = World();
    world.SetGravity({gravity.x, gravity.y});

    // Contacts are found where everything stands now, which is where it was
    // last drawn; kinematic movement requested during FixedUpdate lands
    // after them (and after their callbacks, which see the same places), as
    // a body moved by the step: the next step's contacts see it.
    PhysicsAccess::SyncAll();
    world.Step(dt > 0 ? dt : 0.0f, 8, 3);

    // Contacts were only recorded inside the step (the world is locked there);
    // game code runs now, when it may switch colliders off or destroy objects.
    // Swapped with a list kept for the next step, as the moves below.
    std::vector<Event>& events = s.delivering;
    events.clear();
    std::swap(events, s.began);
    for (auto& e : events) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        // Skipped when an earlier callback switched either side off or destroyed it.
        if (!a || !b || !a->inWorld() || !b->inWorld() || !Touching(a, b)) continue;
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
    for (Collider2D* c : s.colliders) PhysicsAccess::DestroyBody(PhysicsAccess::Body(c));
    s.world.reset();
    s.touching.clear();
    s.began.clear();
    s.pendingMoves.clear();
    gravity = {0, -9.81f};
    gravity3D = {0, -9.81f, 0};
}

int ContactCount() { return int(S().touching.size()); }

std::vector<Collider2D*> OverlapPointAll(Vec2 p) {
    PhysicsAccess::SyncAll();
    struct Query : b2QueryCallback {
        b2Vec2 point;
        std::vector<Collider2D*> hits;
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            if (c && f->TestPoint(point) && std::find(hits.begin(), hits.end(), c) == hits.end()) hits.push_back(c);
            return true;
        }
    } query;
    query.point.Set(p.x, p.y);
    b2AABB box;
    box.lowerBound = query.point - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = query.point + b2Vec2(1e-4f, 1e-4f);
    World().QueryAABB(&query, box);
    // Creation order, so the answer does not depend on the broad phase's tree.
    auto& all = S().colliders;
    std::sort(query.hits.begin(), query.hits.end(), [&](Collider2D* x, Collider2D* y) {
        return std::find(all.begin(), all.end(), x) < std::find(all.begin(), all.end(), y);
    });
    return query.hits;
}

Collider2D* OverlapPoint(Vec2 p) {
    auto hits = OverlapPointAll(p);
    return hits.empty() ? nullptr : hits.front();
}

}  // namespace Physics2D

}  // namespace engine
