/*
 * Runs an Animator frame by frame on small clips and controllers and checks the state it is in,
 * the pose it writes and the warnings it logs. A test first stores its clips in the asset cache,
 * then parses a controller that names them, then steps the engine and reads the result from
 * transforms or component fields. Many clips move an object along x only, so a single number tells
 * which clip is playing and how far it has got. The expected values rest on the fixture's fixed
 * step of 60 frames a second. A controller starts in its first listed state.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/LookRig.h"
#include "engine/animation/SkinnedMesh.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using nlohmann::json;

// Receives clip events.
class EventCatcher : public Component {
public:
    // Clip events name their function as a string, so Hit has to be registered here to be found.
    static void reflect(Reflector<EventCatcher>& r) { r.method("Hit", &EventCatcher::Hit); }
    void Hit(int v) { hits.push_back(v); }
    std::vector<int> hits;
};

namespace {

// A position key list on the animator's own object: x only.
json xKeys(std::initializer_list<std::pair<float, float>> keys) {
    // Builds the key format the clip parser reads: {{0, 0}, {1, 6}} becomes [[0, [0, 0, 0]], [1,
    // [6, 0, 0]]].
    json k = json::array();
    for (auto& [t, x] : keys) k.push_back({t, {x, 0, 0}});
    return k;
}

class AnimatorTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Assets::clearCache();
        obj = make("Mole");
        anim = obj->AddComponent<Animator>();
        // The listener captures this and is registered under the same key, so TearDown can remove
        // it before the fixture object is gone. Warnings are kept; other kinds of message are
        // dropped.
        Log::onMessage().add(this, [this](const std::string& m, LogKind k) {
            if (k == LogKind::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        // Must happen while the fixture still exists: the log outlives it and would call into a
        // dead object.
        Log::onMessage().removeAll(this);
        EngineFixture::TearDown();
    }
    void addClip(const std::string& name, json doc) {
        std::string err;
        auto c = AnimationClip::parse(doc, name, err);
        // A failed ASSERT leaves this helper but not the calling test, which carries on without
        // the clip.
        ASSERT_TRUE(c) << err;
        Assets::put<AnimationClip>(name, c);
    }
    // An x-position clip on the animator's object.
    void addXClip(const std::string& name, std::initializer_list<std::pair<float, float>> keys, float length = 0) {
        // An empty path means the animator's own object.
        json doc = {{"curves", {{{"path", ""}, {"property", "position"}, {"keys", xKeys(keys)}}}}};
        // With no length given, the clip ends at its last key. A clip with one key at time 0 would
        // have no duration that way, so such tests pass a length.
        if (length > 0) doc["length"] = length;
        addClip(name, doc);
    }
    // Parses the document and attaches the result to the fixture's animator. The clips it names
    // must already have been added, since parsing looks them up.
    std::shared_ptr<AnimatorController> controller(json doc) {
        std::string err;
        auto c = AnimatorController::parse(doc, "Test", err);
        EXPECT_TRUE(c) << err;
        if (c) anim->setController(c);
        return c;
    }
    float x() const { return obj->transform().localPosition().x; }
    std::string state() const { return anim->currentStateName(); }

    SceneObject* obj = nullptr;
    Animator* anim = nullptr;
    std::vector<std::string> warnings;
};

TEST_F(AnimatorTest, DefaultStatePlaysItsClipAndLoops) {
    addXClip("Slide", {{0, 0}, {1, 6}});
    controller({{"states", {{{"name", "Slide"}, {"clip", "Slide"}}}}});
    frames(30);  // 0.5 s
    EXPECT_NEAR(x(), 3, 1e-3);
    // 90 frames in all make 1.5 s, so a looping 1 s clip is again at 0.5 and x is 6 * 0.5 = 3.
    frames(60);  // 1.5 s: halfway through the second pass
    EXPECT_NEAR(x(), 3, 1e-3);
    auto info = anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Slide"));
    // Normalized time keeps counting completed passes: the whole part is the number of loops, the
    // fraction the place in the current one.
    EXPECT_NEAR(info.normalizedTime, 1.5, 1e-4);
    EXPECT_FLOAT_EQ(info.length, 1);
}

TEST_F(AnimatorTest, TriggerStartsAStateAndExitTimeBringsItBack) {
    addXClip("Idle", {{0, 0}}, 1);
    addXClip("Punch", {{0, 0}, {0.5f, 10}});
    controller({{"parameters", {{{"name", "Fire"}, {"type", "Trigger"}}}},
                {"states", {{{"name", "Idle"}, {"clip", "Idle"}}, {{"name", "Punch"}, {"clip", "Punch"}, {"loop", false}}}},
                {"transitions",
                 {{{"from", "Idle"}, {"to", "Punch"}, {"conditions", {{{"parameter", "Fire"}}}}, {"duration", 0}},
                  {{"from", "Punch"}, {"to", "Idle"}, {"exitTime", 1}, {"duration", 0}}}}});
    frames(5);
    EXPECT_EQ(state(), "Idle");
    anim->SetTrigger("Fire");
    std::string states;
    // 34 steps are enough for the 30 frames of Punch plus a few back in Idle, so both the entry
    // and the exit are seen.
    for (int i = 0; i < 34; ++i) {
        engine->Step();
        states += state() == "Punch" ? 'P' : 'i';
    }
    // The trigger is used up by the transition it fired.
    EXPECT_FALSE(anim->GetBool("Fire"));
    // Punch from the frame after the trigger for exactly its 0.5 s (30 frames).
    EXPECT_EQ(states.find('P'), 0u);
    EXPECT_EQ(std::count(states.begin(), states.end(), 'P'), 30);
    EXPECT_EQ(states.back(), 'i');
}

TEST_F(AnimatorTest, TriggerWaitsForAStateThatUsesItUnlessReset) {
    addXClip("Still", {{0, 0}}, 1);
    controller({{"parameters", {{{"name", "Fire"}, {"type", "Trigger"}}}},
                {"states", {{{"name", "Idle"}, {"clip", "Still"}}, {{"name", "Busy"}, {"clip", "Still"}},
                            {{"name", "Punch"}, {"clip", "Still"}}}},
                {"transitions", {{{"from", "Idle"}, {"to", "Punch"}, {"conditions", {{{"parameter", "Fire"}}}}, {"duration", 0}}}}});
    // Busy has no transition that reads Fire, so nothing uses the trigger up while the animator
    // stays there.
    anim->Play("Busy");
    anim->SetTrigger("Fire");
    frames(10);
    EXPECT_EQ(state(), "Busy");
    EXPECT_TRUE(anim->GetBool("Fire"));  // still set
    anim->Play("Idle");
    frames(1);
    EXPECT_EQ(state(), "Punch");  // fired at once from Idle

    anim->Play("Busy");
    anim->SetTrigger("Fire");
    // The same sequence as above, except that the reset removes the pending trigger before Idle
    // can act on it.
    anim->ResetTrigger("Fire");
    anim->Play("Idle");
    frames(5);
    EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimatorTest, CrossfadeBlendsBothStatesOverItsDuration) {
    addXClip("AtZero", {{0, 0}}, 1);
    addXClip("AtTen", {{0, 10}}, 1);
    controller({{"parameters", {{{"name", "Run"}, {"type", "Bool"}}}},
                {"states", {{{"name", "Idle"}, {"clip", "AtZero"}}, {{"name", "Run"}, {"clip", "AtTen"}}}},
                {"transitions",
                 {{{"from", "Idle"}, {"to", "Run"}, {"conditions", {{{"parameter", "Run"}}}}, {"duration", 0.5}}}}});
    frames(2);
    anim->SetBool("Run", true);
    frames(1);  // the fade starts here
    EXPECT_TRUE(anim->IsInTransition(0));
    // During a fade the target is the next state; it becomes the current one when the fade ends.
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Run"));
    // Halfway through the fade both states weigh 0.5, so x is 0 * 0.5 + 10 * 0.5 = 5.
    frames(15);  // 0.25 s of 0.5
    EXPECT_NEAR(x(), 5, 0.01);
    frames(15);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_EQ(state(), "Run");
    EXPECT_NEAR(x(), 10, 1e-4);
}

TEST_F(AnimatorTest, AnyStateTransitionsFollowIntegerConditionsWithoutRestartingThemselves) {
    addXClip("Still", {{0, 0}}, 1);
    controller({{"parameters", {{{"name", "Mode"}, {"type", "Int"}}}},
                {"states", {{{"name", "Idle"}, {"clip", "Still"}}, {{"name", "A"}, {"clip", "Still"}},
                            {{"name", "B"}, {"clip", "Still"}}}},
                {"transitions",
                 {{{"from", "Any"}, {"to", "A"}, {"conditions", {{{"parameter", "Mode"}, {"mode", "Equals"}, {"value", 1}}}}, {"duration", 0}},
                  {{"from", "Any"}, {"to", "B"}, {"conditions", {{{"parameter", "Mode"}, {"mode", "Greater"}, {"value", 1}}}}, {"duration", 0}}}}});
    // The condition stays true after A is entered, so the transition from Any would match again on
    // every frame if it could target the state already playing.
    anim->SetInteger("Mode", 1);
    frames(1);
    EXPECT_EQ(state(), "A");
    frames(30);
    EXPECT_EQ(state(), "A");
    // 30 frames are half of the 1 s clip. A state restarted each frame would stay near 0.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.5, 1e-3);  // not restarted each frame
    // 5 fails Equals 1 and passes Greater 1, so the animator leaves A for B even though it is not
    // in the default state.
    anim->SetInteger("Mode", 5);
    frames(1);
    EXPECT_EQ(state(), "B");
}

TEST_F(AnimatorTest, OverrideSetReplacesAClipByNameAndTheStateLengthFollows) {
    addXClip("Action", {{0, 1}}, 1);
    addXClip("Reaction", {{0, 2}}, 0.5f);
    addXClip("Wave", {{0, 7}}, 2.5f);
    addXClip("Flinch", {{0, 9}}, 0.25f);
    controller({{"parameters", {{{"name", "PlayReaction"}, {"type", "Trigger"}}}},
                {"states", {{{"name", "Action"}, {"clip", "Action"}}, {{"name", "Reaction"}, {"clip", "Reaction"}, {"loop", false}}}},
                {"transitions",
                 {{{"from", "Any"}, {"to", "Reaction"}, {"conditions", {{{"parameter", "PlayReaction"}}}}, {"duration", 0}},
                  {{"from", "Reaction"}, {"to", "Action"}, {"exitTime", 1}, {"duration", 0}}}}});
    frames(1);
    EXPECT_FLOAT_EQ(x(), 1);
    EXPECT_FLOAT_EQ(anim->currentStateLength(), 1);

    auto ov = std::make_shared<AnimatorOverrideController>(anim->runtimeAnimatorController());
    // The override set is attached before it has any replacement, so the next lines also show that
    // later changes to it reach a running animator.
    anim->setOverrideController(ov);
    ov->set("Action", Assets::get<AnimationClip>("Wave"));
    frames(1);
    EXPECT_FLOAT_EQ(x(), 7);
    EXPECT_EQ(state(), "Action");
    EXPECT_FLOAT_EQ(anim->currentStateLength(), 2.5f);

    // The reaction the way opponents play one: replace, then trigger.
    ov->set("Reaction", Assets::get<AnimationClip>("Flinch"));
    anim->SetTrigger("PlayReaction");
    // One frame is enough for the trigger to fire and for the replaced clip's pose to be applied,
    // because the transition has no duration.
    frames(1);
    EXPECT_EQ(state(), "Reaction");
    EXPECT_FLOAT_EQ(x(), 9);
    EXPECT_FLOAT_EQ(anim->currentStateLength(), 0.25f);
    // Flinch lasts 0.25 s, or 15 frames; the sixteenth is past the exit time. With the original
    // 0.5 s clip the state would still be Reaction.
    frames(16);
    EXPECT_EQ(state(), "Action");

    // Another animator on the same controller is untouched.
    auto* other = make("Other")->AddComponent<Animator>();
    // This animator shares the controller but has no override set, so it plays the original Action
    // clip at x = 1.
    other->setController(anim->runtimeAnimatorController());
    frames(1);
    EXPECT_FLOAT_EQ(other->transform().localPosition().x, 1);

    // A null clip removes the replacement.
    ov->set("Action", std::shared_ptr<AnimationClip>());  // back to the original
    frames(1);
    EXPECT_FLOAT_EQ(x(), 1);
}

TEST_F(AnimatorTest, PlayReportsTheNewStateAndItsLengthAtOnce) {
    addXClip("Up", {{0, 0}, {0.8f, 1}});
    controller({{"states", {{{"name", "Hidden"}}, {{"name", "whackamole"}, {"clip", "Up"}, {"loop", false}},
                            {{"name", "fast"}, {"clip", "Up"}, {"speed", 2}}}}});
    frames(3);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).length, 1.f);  // an empty state lasts a second
    anim->Play("whackamole");
    // Read without a frame in between: Play switches the state during the call, so a caller can
    // use the new length straight away.
    auto info = anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("whackamole"));
    EXPECT_FLOAT_EQ(info.length, 0.8f);
    EXPECT_FLOAT_EQ(info.normalizedTime, 0);
    anim->Play("fast");
    // A state's own speed does shorten the reported length: 0.8 s / 2 = 0.4 s.
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).length, 0.4f);
    // The animator's own speed runs the state faster without changing its length.
    anim->speed = 2;
    anim->Play("whackamole");
    // 0.2 s at double speed advances the clip by 0.4 s, which is half of its 0.8 s.
    frames(12);  // 0.2 s at double speed
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5, 1e-3);
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).length, 0.8f);
}

TEST_F(AnimatorTest, ReEnablingStartsOverAndUnanimatedPropertiesReturnToDefaults) {
    auto* mole = make("Body", &obj->transform());
    // Set before the controller is attached, so this is the default position the body must come
    // back to at the end.
    mole->transform().setLocalPosition({0, -0.5f, 0});
    addClip("Pop", {{"curves", {{{"path", "Body"}, {"property", "position"}, {"keys", {{0, {0, -0.5, 0}}, {0.5, {0, 1, 0}}}}}}}});
    controller({{"parameters", {{{"name", "Level"}, {"type", "Int"}, {"default", 3}}}},
                {"states", {{{"name", "Hidden"}}, {{"name", "whackamole"}, {"clip", "Pop"}, {"loop", false}}}}});
    frames(1);
    anim->SetInteger("Level", 9);
    anim->Play("whackamole");
    frames(30);
    EXPECT_NEAR(mole->transform().localPosition().y, 1, 1e-4);
    anim->setEnabled(false);
    frames(2);
    EXPECT_NEAR(mole->transform().localPosition().y, 1, 1e-4);  // a disabled animator leaves the pose
    anim->setEnabled(true);
    // State and parameters are reset during the enabling call itself: Level is back at its
    // declared default, not at the 9 set earlier.
    EXPECT_EQ(state(), "Hidden");
    EXPECT_EQ(anim->GetInteger("Level"), 3);
    // The pose needs a frame. Hidden has no clip and so does not animate the body, which puts it
    // back at y = -0.5.
    frames(1);
    EXPECT_NEAR(mole->transform().localPosition().y, -0.5f, 1e-6);
}

TEST_F(AnimatorTest, ClipEventsCallMethodsOncePerPass) {
    auto* catcher = obj->AddComponent<EventCatcher>();
    addClip("Beat", {{"length", 0.5},
                     {"curves", json::array()},
                     {"events", {{{"time", 0.25}, {"function", "Hit"}, {"argument", 3}}}}});
    controller({{"states", {{{"name", "Beat"}, {"clip", "Beat"}}}}});
    // One second of a 0.5 s loop passes the event at 0.25 s and again at 0.75 s, hence two hits,
    // each with the argument 3.
    frames(60);  // two passes
    EXPECT_EQ(catcher->hits, (std::vector<int>{3, 3}));
}

TEST_F(AnimatorTest, FloatCurvesDriveBlendShapesAndComponentFields) {
    auto* body = make("Body", &obj->transform());
    auto* mesh = body->AddComponent<SkinnedMesh>();
    // The order gives the indices: Female is 0 and Fat is 1. The clip addresses one shape by name
    // and the other by number.
    mesh->setShapeNames({"Female", "Fat"});
    auto* rig = obj->AddComponent<LookRig>();
    addClip("Morph", {{"curves",
                       {{{"path", "Body"}, {"property", "blendShape.Fat"}, {"keys", {{0, 0}, {1, 100}}}},
                        {{"path", "Body"}, {"property", "blendShape.0"}, {"keys", {{0, 40}}}},
                        {{"path", ""}, {"property", "LookRig.weight"}, {"keys", {{0, 0}, {1, 1}}}}}},
                      {"length", 1}});
    controller({{"states", {{{"name", "Morph"}, {"clip", "Morph"}, {"loop", false}}}}});
    // Half of the 1 s clip: the Fat curve is at 50 of 100 and the rig weight at 0.5, while the
    // single-key curve holds 40.
    frames(30);
    EXPECT_NEAR(mesh->GetBlendShapeWeight(1), 50, 1e-3);
    EXPECT_FLOAT_EQ(mesh->GetBlendShapeWeight(0), 40);
    EXPECT_NEAR(rig->weight, 0.5f, 1e-4);
    // A curve whose target cannot be found logs a warning, so an empty list confirms that all
    // three were bound.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AnimatorTest, UnscaledAnimatorsRunWhileTheGameIsPaused) {
    addXClip("Slide", {{0, 0}, {1, 6}});
    controller({{"states", {{{"name", "Slide"}, {"clip", "Slide"}}}}});
    auto* menu = make("Menu");
    auto* ui = menu->AddComponent<Animator>();
    // The one difference between the two animators, which share a controller and a clip.
    ui->unscaledTime = true;
    ui->setController(anim->runtimeAnimatorController());
    Time::setTimeScale(0);
    frames(30);
    // With a time scale of 0 the scaled animator stays on its first key, while the other one
    // covers 0.5 s and reaches x = 3.
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_NEAR(menu->transform().localPosition().x, 3, 1e-3);
    // The scale belongs to the global clock, not to this test's objects, so it is put back.
    Time::setTimeScale(1);
}

TEST_F(AnimatorTest, BadCallsWarnOnceAndChangeNothing) {
    anim->SetTrigger("Fire");  // no controller yet
    anim->SetTrigger("Fire");
    EXPECT_EQ(warnings.size(), 1u);
    addClip("Lost", {{"curves", {{{"path", "Nowhere"}, {"property", "position"}, {"keys", {{0, {1, 1, 1}}}}}}}});
    controller({{"parameters", {{{"name", "On"}, {"type", "Bool"}}}}, {"states", {{{"name", "S"}, {"clip", "Lost"}}}}});
    // Drops the warning from the calls made without a controller, so the count below covers the
    // four new mistakes.
    warnings.clear();
    anim->Play("NoSuchState");
    anim->SetFloat("On", 1);   // wrong type
    anim->SetBool("Nope", true);
    // The clip is applied on several frames, yet its missing target may be reported just once.
    frames(3);
    EXPECT_EQ(state(), "S");
    EXPECT_FALSE(anim->GetBool("On"));
    ASSERT_EQ(warnings.size(), 4u);
    // Together with the total of four, this ties one warning to each mistake: the missing object,
    // the unknown state, the wrong parameter type and the unknown parameter.
    for (const char* what : {"Nowhere", "NoSuchState", "\"On\" is a Bool", "\"Nope\""})
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [what](const std::string& w) { return w.find(what) != std::string::npos; }),
                  1)
            << what;
    for (auto& w : warnings) EXPECT_NE(w.find("Mole"), std::string::npos) << w;  // the object's path
}

}  // namespace
