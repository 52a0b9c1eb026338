#pragma once
// The component type the fixtures under tests/fixtures name ("Holder"):
// a number, an enum, references inside and outside its tree and nested
// records. TestMain registers it for every test program.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace testing_support {

struct Stats {
    int hp = 10;
    engine::Ref<engine::SceneObject> friendRef;
    static void reflect(engine::Reflector<Stats>& r) { r.field("hp", &Stats::hp).field("friend", &Stats::friendRef); }
};
enum class Mood { Calm, Angry };

}  // namespace testing_support

KB_ENUM(testing_support::Mood, {testing_support::Mood::Calm, "Calm"}, {testing_support::Mood::Angry, "Angry"});

namespace testing_support {

struct Holder : engine::Component {
    float speed = 1;
    Mood mood = Mood::Calm;
    engine::Ref<engine::Transform> inner;
    engine::Ref<engine::SceneObject> outer;
    std::vector<Stats> stats;
    int runtimeCounter = 0;  // not declared: copies start at 0
    static void reflect(engine::Reflector<Holder>& r) {
        r.field("speed", &Holder::speed)
            .field("mood", &Holder::mood)
            .field("inner", &Holder::inner)
            .field("outer", &Holder::outer)
            .field("stats", &Holder::stats);
    }
};

}  // namespace testing_support
