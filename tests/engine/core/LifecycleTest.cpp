/*
 * Checks the order and timing of component callbacks as objects are added, deactivated, destroyed
 * and carried across scene loads. A Recorder appends "tag:callback" to one shared list whenever
 * the engine calls it; a test clears that list, runs frames and compares what was added. Refs held
 * by the tests show when a destroyed object is really gone.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {
std::vector<std::string> g_calls;

struct Recorder : Component {
    std::string tag = "r";
    static void reflect(Reflector<Recorder>& r) { r.field("tag", &Recorder::tag); }
    void note(const char* what) { g_calls.push_back(tag + ":" + what); }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void FixedUpdate() override { note("FixedUpdate"); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
};

class Lifecycle : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The list is a global that outlives the fixture, so without this a test would start with
        // entries left by the one before it.
        g_calls.clear();
    }
};
}  // namespace

TEST_F(Lifecycle, AddComponentRunsAwakeAndOnEnableAtOnceStartBeforeFirstUpdate) {
    SceneObject* o = make("A");
    auto* r = o->AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    EXPECT_FALSE(r->started());
    g_calls.clear();
    frames(1);  // 1/60 s: no fixed step yet (0.02 s)
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r:Start", "r:Update", "r:LateUpdate"}));
    g_calls.clear();
    // Two frames make 2/60 = 0.033 s, past 0.02 s, so this frame owes one fixed step, and it runs
    // before Update.
    frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r:FixedUpdate", "r:Update", "r:LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
    SceneObject* o = make("A");
    o->SetActive(false);
    o->AddComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    frames(2);
    EXPECT_TRUE(g_calls.empty());
    o->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    g_calls.clear();
    o->SetActive(false);  // at once
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r:OnDisable"}));
}

TEST_F(Lifecycle, ComponentsRunInCreationOrder) {
    for (const char* t : {"a", "b", "c"}) make(t)->AddComponent<Recorder>()->tag = t;
    // The tags were set after AddComponent returned, so Awake and OnEnable were noted as "r";
    // those entries are dropped here.
    g_calls.clear();
    frames(1);
    std::vector<std::string> updates;
    // "LateUpdate" ends in "Update" too, hence the second condition. "FixedUpdate" would also
    // pass, but a first frame of 1/60 s runs no fixed step.
    for (auto& c : g_calls)
        if (c.ends_with("Update") && !c.ends_with("LateUpdate")) updates.push_back(c);
    EXPECT_EQ(updates, (std::vector<std::string>{"a:Update", "b:Update", "c:Update"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndRefsReadNullAfterwards) {
    SceneObject* o = make("A");
    SceneObject* child = make("Child", &o->transform());
    auto* r = child->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Ref<SceneObject> oref(o);
    frames(1);
    Destroy(o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    g_calls.clear();
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(oref);
    // It still runs this frame's steps, then goes at the frame's end.
    ASSERT_GE(g_calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(g_calls.end() - 2, g_calls.end()), (std::vector<std::string>{"r:OnDisable", "r:OnDestroy"}));
}

TEST_F(Lifecycle, DestroyInsideUpdateOfAnotherIsSafe) {
    struct Killer : Component {
        Ref<SceneObject> victim;
        // The victim goes at the end of the first frame, so in the later two get() gives null and
        // Destroy is called with null.
        void Update() override { Destroy(victim.get()); }
    };
    SceneObject* v = make("Victim");
    v->AddComponent<Recorder>();
    make("K")->AddComponent<Killer>()->victim = v;
    frames(3);
    EXPECT_EQ(engine->FindObject("Victim"), nullptr);
}

TEST_F(Lifecycle, DontDestroyOnLoadSurvivesSceneLoads) {
    SceneObject* keep = make("Keep");
    SceneObject* gone = make("Gone");
    DontDestroyOnLoad(keep);
    Ref<SceneObject> k(keep), g(gone);
    // The scene is already replaced when LoadSceneNow returns, so the refs can be read without
    // running a frame.
    ASSERT_TRUE(engine->LoadSceneNow("Empty"));
    EXPECT_TRUE(k);
    EXPECT_FALSE(g);
    engine->LoadScene(0);  // by build index, at the end of the frame
    frames(1);
    EXPECT_EQ(engine->activeScene().name(), "Empty");
}

TEST_F(Lifecycle, FindObjectOfTypeSkipsInactive) {
    SceneObject* a = make("A");
    a->AddComponent<Recorder>()->tag = "a";
    a->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(FindObjectOfType<Recorder>(true), nullptr);
}
