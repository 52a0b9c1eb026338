// The frame contract: how many fixed steps a frame runs for its real step
// and the time scale, the catch-up cap, the stall clamp, and the order of
// the phases within a frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string>* g_trace = nullptr;
void trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

struct Tracer : Component {
    static void reflect(Reflector<Tracer>& r) { r.method("Delayed", &Tracer::Delayed); }
    void Start() override { trace("Start"); }
    void FixedUpdate() override { trace("FixedUpdate"); }
    void Update() override { trace("Update"); }
    void LateUpdate() override { trace("LateUpdate"); }
    void Delayed() { trace("delayed call"); }
    Routine AfterFixed() {
        co_await WaitForFixedUpdate{};
        trace("routine after fixed");
    }
    Routine NextFrame_() {
        co_await NextFrame{};
        trace("routine");
    }
};
struct Doomed : Component {
    void OnDestroy() override { trace("OnDestroy"); }
};

std::unique_ptr<Engine> engineWithFrame(double frameTime) {
    auto cfg = testing_support::fixtureConfig();
    cfg.frameTime = frameTime;
    return std::make_unique<Engine>(cfg);
}

// Fixed steps of each of n frames.
std::vector<int> stepsPerFrame(Engine& e, int n) {
    int steps = 0;
    e.addHook(Phase::FixedStep, [&] { ++steps; });
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        steps = 0;
        e.Step();
        out.push_back(steps);
    }
    return out;
}

}  // namespace

TEST(EngineFrame, FixedStepsFollowTheScaledFrameStepUpToTheCap) {
    struct Case {
        double frameStep;
        float timeScale;
        int frames;
        int totalSteps;      // over all frames
        int mostInOneFrame;  // the largest count of a single frame
    };
    const Case cases[] = {
        {1.0 / 60, 1, 60, 50, 1},    // 1 s of 0.02 s steps
        {1.0 / 30, 1, 30, 50, 2},
        {1.0 / 60, 0.5f, 60, 25, 1},
        {1.0 / 60, 2, 60, 100, 2},
        {0.1, 1, 10, 50, 5},
        {0.1, 3, 10, 80, 8},         // 15 owed a frame: 8, the rest dropped
        {0.25, 1, 4, 32, 8},         // 12.5 owed a frame: 8
        {1.0 / 60, 0, 60, 0, 0},     // frozen: no fixed steps at all
        {0.02, 1, 10, 10, 1},        // one step a frame, exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameStep << " s, time scale " << c.timeScale);
        auto e = engineWithFrame(c.frameStep);
        e->setTimeScale(c.timeScale);
        std::vector<int> per = stepsPerFrame(*e, c.frames);
        int total = 0, most = 0;
        for (int s : per) total += s, most = std::max(most, s);
        EXPECT_EQ(total, c.totalSteps);
        EXPECT_EQ(most, c.mostInOneFrame);
        EXPECT_NEAR(e->fixedTime(), c.totalSteps * 0.02, 1e-6);  // the step is a float
        EXPECT_NEAR(e->gameTime(), c.frames * c.frameStep * c.timeScale, 1e-9);
    }
}

TEST(EngineFrame, TheCapDropsWhatItCouldNotCatchUp) {
    auto e = engineWithFrame(1.0 / 60);
    int steps = 0;
    e->addHook(Phase::FixedStep, [&] { ++steps; });
    e->setNextFrameStep(0.25);  // 12.5 steps owed
    e->Step();
    EXPECT_EQ(steps, 8);
    steps = 0;
    e->Step();  // at most one step carried over, plus this frame's 1/60 s
    EXPECT_EQ(steps, 1);
}

TEST(EngineFrame, AStallCountsAsAThirdOfASecond) {
    struct Case {
        double realStep, counted;
    };
    for (Case c : {Case{0.3, 0.3}, Case{1.0 / 3, 1.0 / 3}, Case{0.5, 1.0 / 3}, Case{30, 1.0 / 3}, Case{-1, 0}}) {
        SCOPED_TRACE(c.realStep);
        auto e = engineWithFrame(1.0 / 60);
        if (c.realStep >= 0) e->setNextFrameStep(c.realStep);
        else e->manualClock()->advance(c.realStep);  // a clock that went back: the frame counts nothing
        e->Step();
        EXPECT_NEAR(e->frameStep(), c.counted, 1e-12);
        EXPECT_NEAR(e->realTime(), c.counted, 1e-12);
        EXPECT_NEAR(e->gameTime(), c.counted, 1e-12);
        EXPECT_FLOAT_EQ(e->unscaledDeltaTime(), float(c.counted));
    }
}

TEST(EngineFrame, PhasesRunInTheirOrder) {
    auto e = engineWithFrame(0.02);  // one fixed step a frame
    std::vector<std::string> got;
    g_trace = &got;
    const std::pair<Phase, const char*> phases[] = {
        {Phase::FrameBegin, "FrameBegin"}, {Phase::FixedStep, "FixedStep"}, {Phase::AfterUpdate, "AfterUpdate"},
        {Phase::Animation, "Animation"},   {Phase::EndOfFrame, "EndOfFrame"}, {Phase::Render, "Render"},
    };
    for (auto [p, name] : phases) {
        std::string n = name;
        e->addHook(p, [n] { trace(n); });
    }
    e->addHook(Phase::FrameBegin, [] { MainThread::post([] { trace("main-thread queue"); }); }, 1);
    e->setRenderEnabled(true);
    auto* t = e->CreateObject("T")->AddComponent<Tracer>();
    t->StartCoroutine(t->AfterFixed());
    t->StartCoroutine(t->NextFrame_());
    t->Invoke(&Tracer::Delayed, 0);
    e->Destroy(e->CreateObject("D")->AddComponent<Doomed>());
    e->Step();
    g_trace = nullptr;
    const std::vector<std::string> want = {
        "FrameBegin", "main-thread queue", "Start",        "FixedUpdate",  "FixedStep", "routine after fixed",
        "Update",     "delayed call",      "routine",      "AfterUpdate",  "Animation", "LateUpdate",
        "OnDestroy",  "EndOfFrame",        "Render",
    };
    EXPECT_EQ(got, want);
}

TEST(EngineFrame, TimeScaleZeroFreezesGameTimeButFramesGoOn) {
    auto e = engineWithFrame(1.0 / 60);
    std::vector<std::string> got;
    g_trace = &got;
    e->CreateObject("T")->AddComponent<Tracer>();
    e->setTimeScale(0);
    e->RunFrames(3);
    g_trace = nullptr;
    const std::vector<std::string> want = {"Start", "Update", "LateUpdate", "Update", "LateUpdate", "Update", "LateUpdate"};
    EXPECT_EQ(got, want);
    EXPECT_EQ(e->gameTime(), 0);
    EXPECT_EQ(e->deltaTime(), 0);
    EXPECT_NEAR(e->realTime(), 3.0 / 60, 1e-12);
}
