// Each engine owns its handle table: two engines in one process, with
// objects of the same names made alternately (so the same slots and
// generations), never resolve each other's refs.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {
struct Marker : Component {
    int id = 0;
    int pings = 0;
    Ref<SceneObject> other;  // a ref held across frames
    static void reflect(Reflector<Marker>& r) { r.method("Ping", &Marker::Ping); }
    void Ping() { ++pings; }
};

struct Side {
    std::unique_ptr<Engine> engine;
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<Marker>> markers;
};
}  // namespace

TEST(HandleTable, TwoEnginesMadeAlternatelyNeverResolveEachOthersRefs) {
    Side a, b;
    a.engine = std::make_unique<Engine>(testing_support::fixtureConfig());
    b.engine = std::make_unique<Engine>(testing_support::fixtureConfig());
    ASSERT_NE(a.engine->handles().id(), b.engine->handles().id());
    for (int i = 0; i < 4; ++i)
        for (Side* s : {&a, &b}) {
            SceneObject* o = s->engine->CreateObject("Obj" + std::to_string(i));
            auto* m = o->AddComponent<Marker>();
            m->id = s == &a ? 100 + i : 200 + i;
            s->objects.emplace_back(o);
            s->markers.emplace_back(m);
        }
    for (size_t i = 0; i < 4; ++i) {
        Handle ha = a.objects[i].handle(), hb = b.objects[i].handle();
        EXPECT_EQ(ha.index, hb.index) << "the same slots in each table";
        EXPECT_EQ(ha.generation, hb.generation);
        EXPECT_EQ(&a.objects[i]->engine(), a.engine.get());
        EXPECT_EQ(&b.objects[i]->engine(), b.engine.get());
        EXPECT_EQ(a.markers[i]->id, 100 + int(i));
        EXPECT_EQ(b.markers[i]->id, 200 + int(i));
    }

    // A destroy in one engine leaves the other's object of the same slot alone,
    // and a slot reused in one engine does not bring the stale ref back.
    Destroy(a.objects[1].get());  // the free helper acts in the object's engine (b was made last)
    a.engine->Step();
    EXPECT_FALSE(a.objects[1]);
    EXPECT_EQ(b.markers[1]->id, 201);
    SceneObject* reused = a.engine->CreateObject("Obj1");
    EXPECT_EQ(reused->handle().index, a.objects[1].handle().index);
    EXPECT_FALSE(a.objects[1]) << "one generation on";
    EXPECT_EQ(b.objects[1]->name(), "Obj1");

    // Delayed calls and frames stay in their engine, stepped in turn.
    a.markers[0]->Invoke(&Marker::Ping, 0.1f);
    b.markers[0]->Invoke(&Marker::Ping, 0.3f);
    for (int f = 0; f < 12; ++f) a.engine->Step(), b.engine->Step();
    EXPECT_EQ(a.markers[0]->pings, 1);
    EXPECT_EQ(b.markers[0]->pings, 0);
    for (int f = 0; f < 12; ++f) b.engine->Step();
    EXPECT_EQ(b.markers[0]->pings, 1);

    // An engine that goes takes its handles with it; the other's stay.
    a.engine.reset();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(a.objects[i]);
        EXPECT_FALSE(a.markers[i]);
        EXPECT_EQ(b.markers[i]->id, 200 + int(i));
    }
    Engine c(testing_support::fixtureConfig());
    c.CreateObject("Obj0");
    EXPECT_FALSE(a.objects[0]) << "a new engine's table is a new table";
}

TEST(HandleTable, AnObjectOfAnotherEngineIsABrokenContract) {
    Engine a(testing_support::fixtureConfig());
    Engine b(testing_support::fixtureConfig());
    SceneObject* inA = a.CreateObject("A");
    SceneObject* inB = b.CreateObject("B");
#ifdef NDEBUG
    EXPECT_EQ(b.Instantiate(*inA), nullptr);
    inB->transform().SetParent(&inA->transform());
    EXPECT_EQ(inB->transform().parent(), nullptr);
    b.Destroy(inA);
    a.Step();
    EXPECT_NE(a.FindObject("A"), nullptr);
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(b.Instantiate(*inA), "Instantiate A: the original or the parent is of another engine");
    EXPECT_DEATH(inB->transform().SetParent(&inA->transform()), "B: cannot be parented under A of another engine");
    EXPECT_DEATH(b.Destroy(inA), "Destroy: the object is not of this engine");
#endif
}
