#include "engine/physics/detail/CapsuleBoxAlgorithm.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Both shapes as Bullet sees them: the capsule is its core segment swept by
// its radius, the box its core (half extents less the margin) swept by the
// margin. Everything below is in the box's frame.
struct Pair {
    btVector3 p0, d;  // segment p0 + t d, t in [0, 1]
    btVector3 h;      // core half extents
    btScalar radius;  // capsule radius + box margin
    btScalar margin;  // box margin
};

// An exact capsule rolls on a flat face without loss, so a lying limb
// would roll to and fro at its joint limits and a ragdoll never come to
// rest. A limb touches over a small patch: this much (m) of rolling
// resistance per unit of contact force, about 3 mm of patch.
constexpr btScalar kRollingResistance = 0.003f;

btScalar clampAbs(btScalar v, btScalar h) { return std::clamp(v, -h, h); }

// Squared distance from the segment to the core box, and where on the
// segment it is least. The squared distance is a convex piecewise quadratic
// in t, with pieces bounded where a coordinate crosses a face plane: the
// least of each piece's own minimum is exact.
btScalar closestOnSegment(const Pair& s, btScalar& tBest) {
    btScalar ts[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(s.d[i]) < btScalar(1e-12)) continue;
        for (btScalar sign : {btScalar(-1), btScalar(1)}) {
            btScalar t = (sign * s.h[i] - s.p0[i]) / s.d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int k = 1; k < n; ++k)  // a handful: insertion sort
        for (int j = k; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
    btScalar best = BT_LARGE_FLOAT;
    tBest = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar a = ts[k], b = ts[k + 1], mid = btScalar(0.5) * (a + b);
        btScalar qa = 0, qb = 0, qc = 0;  // qa t^2 + qb t + qc on this piece
        for (int i = 0; i < 3; ++i) {
            const btScalar p = s.p0[i] + mid * s.d[i];
            if (std::abs(p) <= s.h[i]) continue;
            const btScalar c = s.p0[i] - (p > 0 ? s.h[i] : -s.h[i]);
            qa += s.d[i] * s.d[i];
            qb += 2 * c * s.d[i];
            qc += c * c;
        }
        const btScalar t = qa > 0 ? std::clamp(-qb / (2 * qa), a, b) : a;
        const btScalar v = std::max(btScalar(0), (qa * t + qb) * t + qc);
        if (v < best) best = v, tBest = t;
    }
    return best;
}

// The part [t0, t1] of the segment over face `axis` (inside the face's
// rectangle in the other two axes); false when none is.
bool clipToFace(const Pair& s, int axis, btScalar& t0, btScalar& t1) {
    t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (i == axis) continue;
        if (std::abs(s.d[i]) < btScalar(1e-12)) {
            if (std::abs(s.p0[i]) > s.h[i]) return false;
            continue;
        }
        btScalar a = (-s.h[i] - s.p0[i]) / s.d[i], b = (s.h[i] - s.p0[i]) / s.d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a), t1 = std::min(t1, b);
    }
    return t0 <= t1;
}

// Contacts of a pair whose cores do not touch: the closest point, or for a
// segment over a face, the ends of its part over that face (a lying
// capsule rests on two points). Normals point from the box to the capsule;
// points are on the box's surface.
template <class Add>
void separatedContacts(const Pair& s, btScalar tBest, btScalar limit, Add add) {
    const btVector3 onSeg = s.p0 + s.d * tBest;
    const btVector3 onBox(clampAbs(onSeg.x(), s.h.x()), clampAbs(onSeg.y(), s.h.y()), clampAbs(onSeg.z(), s.h.z()));
    const btVector3 gap = onSeg - onBox;
    const btScalar dist = gap.length();
    if (dist - s.radius > limit) return;
    int outside = 0, axis = 0;
    for (int i = 0; i < 3; ++i)
        if (gap[i] != 0) ++outside, axis = i;
    const btVector3 normal = gap / dist;
    btScalar t0 = 0, t1 = 0;
    if (outside != 1 || !clipToFace(s, axis, t0, t1)) {
        add(normal, onBox + normal * s.margin, dist - s.radius);
        return;
    }
    const btScalar sign = gap[axis] > 0 ? 1 : -1;
    btScalar ends[2] = {t0, t1};
    // Ends closer than the manifold keeps apart would replace one another: the deeper one alone.
    int count = 2;
    if ((t1 - t0) * s.d.length() <= limit) {
        count = 1;
        if (sign * s.d[axis] < 0) ends[0] = t1;
    }
    for (int e = 0; e < count; ++e) {
        btVector3 p = s.p0 + s.d * ends[e];
        const btScalar depth = sign * p[axis] - s.h[axis] - s.radius;
        if (depth > limit) continue;
        p[axis] = sign * (s.h[axis] + s.margin);
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        add(n, p, depth);
    }
}

// The point of edge q0 + t e (t in [0, 1]) closest to the segment.
btVector3 edgePointNearest(const Pair& s, const btVector3& q0, const btVector3& e) {
    const btVector3 r = s.p0 - q0;
    const btScalar dd = s.d.length2(), ee = e.length2(), de = s.d.dot(e), dr = s.d.dot(r), er = e.dot(r);
    if (ee < btScalar(1e-12)) return q0;
    const btScalar denom = dd * ee - de * de;
    btScalar u = denom > btScalar(1e-12) ? btClamped((de * er - dr * ee) / denom, btScalar(0), btScalar(1)) : 0;
    btScalar t = (de * u + er) / ee;
    if (t < 0 || t > 1) {
        t = btClamped(t, btScalar(0), btScalar(1));
        u = dd > 0 ? btClamped((de * t - dr) / dd, btScalar(0), btScalar(1)) : 0;
    }
    return q0 + e * t;
}

// Cores overlap (a deep hit): out along the shortest push, among the box's
// face normals and the directions across the segment and each box edge.
template <class Add>
void deepContact(const Pair& s, Add add) {
    const btVector3 p1 = s.p0 + s.d;
    const btVector3 faces[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    btScalar bestPush = BT_LARGE_FLOAT;
    btVector3 normal(0, 1, 0);
    int bestAxis = 1;
    for (int k = 0; k < 6; ++k) {
        btVector3 axis = k < 3 ? faces[k] : s.d.cross(faces[k - 3]);
        if (axis.length2() < btScalar(1e-10)) continue;
        axis.normalize();
        const btScalar reach = s.h.dot(axis.absolute());  // the box's half width along the axis
        for (btScalar sign : {btScalar(-1), btScalar(1)}) {
            const btVector3 n = axis * sign;
            const btScalar push = reach - std::min(n.dot(s.p0), n.dot(p1));
            if (push < bestPush) bestPush = push, normal = n, bestAxis = k;
        }
    }
    btVector3 onBox;
    if (bestAxis < 3) {
        const btVector3& deepest = normal.dot(s.p0) < normal.dot(p1) ? s.p0 : p1;
        onBox = deepest + normal * (bestPush + s.margin);
    } else {
        // Across an edge: the box edge along that axis on the pushed side.
        const int i = bestAxis - 3;
        btVector3 q0(0, 0, 0);
        for (int j = 0; j < 3; ++j)
            if (j != i) q0[j] = normal[j] < 0 ? -s.h[j] : s.h[j];
        q0[i] = -s.h[i];
        btVector3 along(0, 0, 0);
        along[i] = 2 * s.h[i];
        onBox = edgePointNearest(s, q0, along) + normal * s.margin;
    }
    add(normal, onBox, -(bestPush + s.radius));
}

}  // namespace

void CapsuleBoxAlgorithm::registerWith(btCollisionDispatcher& d) {
    static CreateFunc capsuleFirst, boxFirst;
    boxFirst.m_swapped = true;
    d.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleFirst);
    d.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxFirst);
}

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                const btCollisionObjectWrapper* a,
                                                                                const btCollisionObjectWrapper* b) {
    // The dispatcher's pool hands out blocks sized for its own largest pair algorithm.
    static_assert(sizeof(CapsuleBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (mem) CapsuleBoxAlgorithm(ci, a, b, m_swapped);
}

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                                         const btCollisionObjectWrapper* b, bool boxFirst)
    : btActivatingCollisionAlgorithm(ci, a, b), boxFirst_(boxFirst) {
    const btCollisionObject* capsule = (boxFirst ? b : a)->getCollisionObject();
    const btCollisionObject* box = (boxFirst ? a : b)->getCollisionObject();
    if (m_dispatcher->needsCollision(capsule, box)) {
        // Made capsule first, so a contact's "B" is the box whichever order the pair has.
        manifold_ = m_dispatcher->getNewManifold(capsule, box);
        ownManifold_ = true;
    }
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                           const btDispatcherInfo&, btManifoldResult* out) {
    if (!manifold_) return;
    const btCollisionObjectWrapper* capWrap = boxFirst_ ? b : a;
    const btCollisionObjectWrapper* boxWrap = boxFirst_ ? a : b;
    const auto* capsule = static_cast<const btCapsuleShape*>(capWrap->getCollisionShape());
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const btTransform& boxPose = boxWrap->getWorldTransform();
    const btTransform rel = boxPose.inverseTimes(capWrap->getWorldTransform());
    const btVector3 half = rel.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();

    Pair s;
    s.p0 = rel.getOrigin() - half;
    s.d = 2 * half;
    s.h = box->getHalfExtentsWithoutMargin();
    s.margin = box->getMargin();
    s.radius = capsule->getRadius() + s.margin;

    out->setPersistentManifold(manifold_);
    const btScalar limit = manifold_->getContactBreakingThreshold();
    auto add = [&](const btVector3& n, const btVector3& p, btScalar depth) {
        const btVector3 at = boxPose * p;
        out->addContactPoint(boxPose.getBasis() * n, at, depth);
    };
    btScalar t = 0;
    const btScalar dist2 = closestOnSegment(s, t);
    if (dist2 > btScalar(1e-12)) separatedContacts(s, t, limit, add);
    else deepContact(s, add);
    if (ownManifold_ && manifold_->getNumContacts()) out->refreshContactPoints();
    for (int i = 0; i < manifold_->getNumContacts(); ++i)
        manifold_->getContactPoint(i).m_combinedRollingFriction = kRollingResistance;
}

}  // namespace engine::detail
