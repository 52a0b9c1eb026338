/*
 * Counts what a Bullet world holds and formats the counts as one line of text. censusOf only reads
 * the world, walking its objects, broadphase, manifolds and islands in turn.
 */
#include "engine/physics/WorldCensus.h"

#include <fmt/format.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace engine {

std::string WorldCensus::line() const {
    return fmt::format(
        "objects {} (static {}, kinematic {}, dynamic {}, no response {}; active {}, sleeping {}, never sleep {}), "
        "proxies {}, pairs {}, manifolds {} ({} touching, {} points), constraints {}, islands {}, "
        "solver {} iterations erp {:.2f} mode {:#x}",
        objects, statics, kinematics, dynamics, noResponse, active, sleeping, neverSleep, proxies, pairs, manifolds, touching,
        contacts, constraints, islands, iterations, erp, solverMode);
}

WorldCensus censusOf(btDiscreteDynamicsWorld& world) {
    WorldCensus c;
    const btCollisionObjectArray& objs = world.getCollisionObjectArray();
    c.objects = objs.size();
    for (int i = 0; i < objs.size(); ++i) {
        const btCollisionObject* o = objs[i];
        // Kinematic is tested first because a Bullet body with zero mass also carries the static
        // flag, and would otherwise count as static.
        if (o->isKinematicObject()) ++c.kinematics;
        else if (o->isStaticObject()) ++c.statics;
        else ++c.dynamics;
        if (!o->hasContactResponse()) ++c.noResponse;
        int s = o->getActivationState();
        if (s == DISABLE_DEACTIVATION) ++c.neverSleep;
        // Bodies that never sleep count as active too, so the two numbers overlap. Bodies with
        // simulation disabled fall in neither active nor sleeping.
        if (o->isActive()) ++c.active;
        else if (s == ISLAND_SLEEPING) ++c.sleeping;
    }
    // This broadphase keeps its proxies in two trees, one leaf each. With another broadphase,
    // proxies keeps its initial value.
    if (auto* dbvt = dynamic_cast<btDbvtBroadphase*>(world.getBroadphase()))
        c.proxies = dbvt->m_sets[0].m_leaves + dbvt->m_sets[1].m_leaves;
    c.pairs = world.getPairCache()->getNumOverlappingPairs();
    btDispatcher* d = world.getDispatcher();
    c.manifolds = d->getNumManifolds();
    for (int i = 0; i < c.manifolds; ++i) {
        int n = d->getManifoldByIndexInternal(i)->getNumContacts();
        c.contacts += n;
        // A manifold can exist with no points while only the bounding boxes overlap, so touching
        // may be below manifolds.
        c.touching += n > 0;
    }
    c.constraints = world.getNumConstraints();
    btUnionFind& uf = world.getSimulationIslandManager()->getUnionFind();
    // Counts the places where the island id changes, which needs the elements sorted by id, as
    // Bullet's island building leaves them. Ids 3, 3, 7 give 1 + 0 + 1 = 2 islands; an empty list
    // gives none.
    for (int i = 0; i < uf.getNumElements(); ++i) c.islands += i == 0 || uf.getElement(i).m_id != uf.getElement(i - 1).m_id;
    const btContactSolverInfo& si = world.getSolverInfo();
    c.iterations = si.m_numIterations;
    c.erp = si.m_erp;
    c.solverMode = si.m_solverMode;
    return c;
}

}  // namespace engine
