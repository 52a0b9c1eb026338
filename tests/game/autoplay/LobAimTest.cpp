// What the bot's trace of a falling shot says is in its way: what the
// projectile would strike, with its thickness, and not what it flies through.
#include <gtest/gtest.h>

#include "engine/Prelude.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/autoplay/LobAim.h"
#include "tests/support/EngineFixture.h"

namespace {

class LobAimTrace : public testing_support::EngineFixture {
protected:
    SceneObject* box(const char* name, const Vec3& at, const Vec3& size, bool trigger = false) {
        SceneObject* o = make(name);
        o->transform().setPosition(at);
        auto* c = o->AddComponent<BoxCollider>();
        c->setSize(size);
        c->setIsTrigger(trigger);
        return o;
    }
};

struct InTheWay {
    const char* what;
    Vec3 at, size;
    bool trigger;
    bool blocks;
};

TEST_F(LobAimTrace, NamesWhatTheProjectileWouldStrikeFirst) {
    // A dart-sized sphere (0.14 m, 0.35 m ahead of the launch point) thrown
    // from 1.5 m up at a body 8 m ahead, between them the thing of the case.
    const InTheWay cases[] = {
        {"a tripwire's trigger across the way", Vec3(0, 1.2f, 4), Vec3(3, 2, 0.6f), true, false},
        {"a post grazing the dart's side", Vec3(0.2f, 1.5f, 4), Vec3(0.2f, 3, 0.2f), false, true},
        {"a post a hand's width to the side", Vec3(0.45f, 1.5f, 4), Vec3(0.2f, 3, 0.2f), false, false},
        {"a crate across the way", Vec3(0, 1.2f, 4), Vec3(0.7f, 0.7f, 0.7f), false, true},
    };
    for (const InTheWay& c : cases) {
        engine.reset();  // a fresh world for each case
        engine = std::make_unique<engine::Engine>(config());
        SceneObject* body = box("Body", Vec3(0, 1.1f, 8), Vec3(0.5f, 0.8f, 0.3f));
        SceneObject* thing = box("Thing", c.at, c.size, c.trigger);
        frames(1);
        LobAim::Shot s;
        s.pivot = Vec3(0, 1.5f, 0);
        s.origin = s.pivot;
        s.speed = 22;
        s.g = Physics::gravity();
        s.radius = 0.14f;
        s.lead = 0.35f;
        Vec3 target = body->transform().position();
        s.dir = LobAim::LaunchDirection(s.origin, target, s.speed, s.g);
        Collider* first = LobAim::FirstHit(s, target, Physics::DefaultRaycastLayers);
        ASSERT_TRUE(first) << c.what << ": the arc meets nothing, not even the body";
        EXPECT_EQ(&first->gameObject(), c.blocks ? thing : body) << c.what;
    }
}

}  // namespace
