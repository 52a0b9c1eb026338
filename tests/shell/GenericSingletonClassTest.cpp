/*
 * Exercises the singleton base through two probe types: creation on the first read, rejection of
 * later copies, survival across scene loads and replacement after destruction. Instance() and
 * probes added by hand meet in the same registration, one per type, where the first copy stays.
 * Removal is checked after a frame has run, not straight after the call that causes it.
 */
#include <fstream>

#include "shell/GenericSingletonClass.h"
#include "tests/support/EngineFixture.h"

// A service that counts its set-ups, as a deriving class extends the base.
class SingletonProbe : public GenericSingletonClass<SingletonProbe> {
public:
    void Awake() override {
        GenericSingletonClass::Awake();
        // Counted whatever the base decided about this copy, so the number tells how often this
        // override ran, not whether the instance was kept.
        ++awakes;
    }
    int awakes = 0;
};
class OtherProbe : public GenericSingletonClass<OtherProbe> {};

namespace {

using testing_support::EngineFixture;
using testing_support::TempDir;

class SingletonTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        // Two empty scenes to load between.
        std::filesystem::create_directories(dir.path / "scenes");
        // Both files hold the same scene name, "x"; the tests load them by file name.
        for (const char* name : {"First", "Second"})
            std::ofstream(dir.path / "scenes" / (std::string(name) + ".json")) << R"({"name": "x", "objects": []})";
        engine::EngineConfig c;
        c.contentDir = dir.str();
        return c;
    }
    TempDir dir;
};

TEST_F(SingletonTest, InstanceCreatesAnObjectNamedAfterTheTypeOnce) {
    SingletonProbe* a = SingletonProbe::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject().name(), "SingletonProbe");
    // Living in the persistent scene keeps the instance out of reach of a scene load.
    EXPECT_EQ(a->gameObject().scene(), &engine->persistentScene());
    EXPECT_EQ(a->awakes, 1);
    EXPECT_EQ(SingletonProbe::Instance(), a);
    EXPECT_EQ(engine::FindObjectsOfType<SingletonProbe>().size(), 1u);
    // One registration per type.
    EXPECT_NE(static_cast<engine::Component*>(OtherProbe::Instance()), static_cast<engine::Component*>(a));
    EXPECT_EQ(OtherProbe::Instance()->gameObject().name(), "OtherProbe");
}

TEST_F(SingletonTest, FirstCopyWinsAndALaterCopyRemovesItsWholeObject) {
    auto* first = make("First")->AddComponent<SingletonProbe>();
    engine::SceneObject* dupObject = make("Copy");
    // Shares the object with the later copy to show that the whole object goes, not just the
    // duplicate component. It is the first of its own type, so it gives no reason of its own for
    // the removal.
    auto* bystander = dupObject->AddComponent<OtherProbe>();
    (void)bystander;
    dupObject->AddComponent<SingletonProbe>();
    frames(1);
    EXPECT_EQ(SingletonProbe::Instance(), first);
    EXPECT_EQ(engine->FindObject("Copy"), nullptr);
    EXPECT_EQ(engine::FindObjectsOfType<SingletonProbe>().size(), 1u);
}

TEST_F(SingletonTest, SurvivesSceneLoadsAndAReloadedCopyDestroysItself) {
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    auto* first = make("Service")->AddComponent<SingletonProbe>();
    ASSERT_TRUE(engine->LoadSceneNow("Second"));
    EXPECT_EQ(SingletonProbe::Instance(), first);
    make("Again")->AddComponent<SingletonProbe>();
    frames(1);
    EXPECT_EQ(SingletonProbe::Instance(), first);
    EXPECT_EQ(engine::FindObjectsOfType<SingletonProbe>().size(), 1u);
}

TEST_F(SingletonTest, ADestroyedInstanceIsReplacedOnTheNextRead) {
    SingletonProbe* a = SingletonProbe::Instance();
    engine::Destroy(&a->gameObject());
    frames(1);
    // The new pointer is not compared with the old one: freed memory may be reused, so equal
    // addresses would prove nothing.
    SingletonProbe* b = SingletonProbe::Instance();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gameObject().name(), "SingletonProbe");
    EXPECT_EQ(engine::FindObjectsOfType<SingletonProbe>().size(), 1u);
}

TEST_F(SingletonTest, ReadingInstanceNeverLogs) {
    int messages = 0;
    // Its address serves as the registration key, and the handler is taken off before the counter
    // it refers to goes away.
    int token = 0;
    engine::Log::onMessage().add(&token, [&](const std::string&, engine::LogKind) { ++messages; });
    SingletonProbe::Instance();
    SingletonProbe::Instance();
    engine::Log::onMessage().removeAll(&token);
    EXPECT_EQ(messages, 0);
}

}  // namespace
