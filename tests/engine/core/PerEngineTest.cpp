// Values each engine keeps its own copy of: a class's static name reads
// the copy of the engine now stepping, two engines never share one, and a
// fresh engine starts from the default.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/PerEngine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceInfo.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

// Defined in PerEngineOtherFile.cpp: a service of its own unnamed
// namespace, with the same name as the one below.
int& probeOfTheOtherFile(Engine& e);

namespace {

struct Registered : Component {
    static inline PerEngine<Ref<Registered>, Registered> instance;
    static inline PerEngine<int, Registered> count;
    static inline PerEngine<int, Registered, 1> other;  // same type and owner, told apart by N
    void Awake() override {
        instance.of(engine()) = Ref<Registered>(this);
        ++count.of(engine());
    }
};

struct Probe {
    explicit Probe(Engine&) {}
    int value = 1;
};

TEST(PerEngine, EachEngineReadsItsOwnCopy) {
    Engine a(testing_support::fixtureConfig());
    Engine b(testing_support::fixtureConfig());  // current now
    Registered* inA = a.CreateObject("A")->AddComponent<Registered>();
    EXPECT_EQ(Registered::instance.of(a).get(), inA);
    EXPECT_FALSE(Registered::instance) << "b, the current engine, has none";
    EXPECT_EQ(Registered::count.of(a), 1);
    EXPECT_EQ(int(Registered::count), 0);

    Registered* inB = b.CreateObject("B")->AddComponent<Registered>();
    Registered::other = 7;
    EXPECT_EQ(Registered::instance.get(), inB);
    EXPECT_EQ(&*Registered::instance, inB);
    EXPECT_EQ(Registered::instance->engine().frameCount(), b.frameCount());
    EXPECT_EQ(Registered::instance.of(a).get(), inA);
    EXPECT_EQ(int(Registered::count), 1);
    EXPECT_EQ(Registered::other.of(b), 7);
    EXPECT_EQ(Registered::other.of(a), 0);

    a.makeCurrent();
    EXPECT_EQ(Registered::instance.get(), inA);
    Registered::instance = {};
    EXPECT_FALSE(Registered::instance);
    EXPECT_EQ(Registered::instance.of(b).get(), inB) << "clearing a's copy leaves b's";
}

TEST(PerEngine, AFreshEngineStartsFromTheDefault) {
    {
        Engine first(testing_support::fixtureConfig());
        first.CreateObject("A")->AddComponent<Registered>();
        Registered::other = 3;
        ASSERT_EQ(int(Registered::count), 1);
    }
    Engine second(testing_support::fixtureConfig());
    EXPECT_FALSE(Registered::instance);
    EXPECT_EQ(int(Registered::count), 0);
    EXPECT_EQ(int(Registered::other), 0);
}

// Services are found by type name so that each library finds the same one;
// two files' unnamed-namespace types of one name are still two services.
TEST(PerEngine, UnnamedNamespaceServicesOfOneNameStayApart) {
    Engine e(testing_support::fixtureConfig());
    e.service<Probe>().value = 10;
    probeOfTheOtherFile(e) = 20;
    EXPECT_EQ(e.service<Probe>().value, 10);
    EXPECT_EQ(probeOfTheOtherFile(e), 20);
}

// The screen and the network's switches were process-wide: each engine
// now has its own, and with no engine the headless defaults answer.
TEST(PerEngine, ScreenAndNetworkAreTheEngines) {
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_FALSE(Network::offline());
    Engine a(testing_support::fixtureConfig());
    Screen::set(1080, 2340, 420);
    Network::setOffline(true);
    Network::setOverride(int(NetworkReachability::ReachableViaCarrierDataNetwork));
    Engine b(testing_support::fixtureConfig());
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_FLOAT_EQ(Screen::dpi(), 160);
    EXPECT_FALSE(Network::offline());
    Network::setOverride(int(NetworkReachability::ReachableViaLocalAreaNetwork));
    EXPECT_EQ(Network::reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    a.makeCurrent();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2340);
    EXPECT_FLOAT_EQ(Screen::dpi(), 420);
    EXPECT_TRUE(Network::offline());
    EXPECT_EQ(Network::reachability(), NetworkReachability::NotReachable);
    Network::setOffline(false);
    EXPECT_EQ(Network::reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

}  // namespace
