#pragma once
// What a Bullet world holds and does at one moment, for comparing the
// engine's world with a bare one holding the same bodies (the game
// benchmark's --census). Needs no Bullet header here.
#include <string>

class btDiscreteDynamicsWorld;

namespace engine {

struct WorldCensus {
    int objects = 0, statics = 0, kinematics = 0, dynamics = 0, noResponse = 0;
    int active = 0, sleeping = 0, neverSleep = 0;   // neverSleep: DISABLE_DEACTIVATION
    int proxies = 0;                                // broadphase leaves
    int pairs = 0;                                  // overlapping pairs
    int manifolds = 0, touching = 0, contacts = 0;  // touching: manifolds with points
    int constraints = 0;
    int islands = 0;  // as of the last step
    int iterations = 0, solverMode = 0;
    float erp = 0;

    std::string line() const;
};

WorldCensus censusOf(btDiscreteDynamicsWorld& world);

}  // namespace engine
