// tools/bench core: costs of the object model, the frame loop and routines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/platform/DeviceInfo.h"
#include "tests/support/BenchmarkMain.h"

using namespace engine;

namespace {
struct Empty : Component {
    float a = 0;
    Ref<Transform> t;
    static void reflect(Reflector<Empty>& r) { r.field("a", &Empty::a).field("t", &Empty::t); }
    // Empty on purpose: the frame benchmark then measures the engine's cost of calling Update, not
    // work done in it.
    void Update() override {}
};

struct Looper : Component {
    Routine Loop() {
        for (;;) co_await NextFrame{};
    }
    Routine Once() { co_await NextFrame{}; }
    // Starts routines that end after one frame, as scripts do from an update.
    int startsPerFrame = 0;
    void Update() override {
        for (int i = 0; i < startsPerFrame; ++i) StartCoroutine(Once());
    }
};

EngineConfig quiet() {
    EngineConfig c;
    c.contentDir = "/nonexistent";
    return c;
}

// A 100-object template: a root with 99 children in a few levels, each with a component.
void BM_InstantiateDestroy100(benchmark::State& st) {
    Engine e(quiet());
    SceneObject* root = e.CreateObject("Proto");
    std::vector<SceneObject*> all{root};
    for (int i = 1; i < 100; ++i) {
        // Four children per parent: objects 1 to 4 hang under the root, 5 to 8 under object 1, and
        // object 99 under object 24, four levels below the root.
        SceneObject* o = e.CreateObject("N" + std::to_string(i), &all[size_t(i - 1) / 4]->transform());
        all.push_back(o);
    }
    for (SceneObject* o : all) o->AddComponent<Empty>()->t = &all[0]->transform();
    // The template is switched off so that its own 100 components add no updates to the measured
    // frames; each copy is switched on below.
    root->SetActive(false);
    for (auto _ : st) {
        SceneObject* c = e.Instantiate(*root);
        c->SetActive(true);
        e.Destroy(c);
        e.Step();
    }
    st.SetLabel("per copy + destroy, with one frame");
}
BENCHMARK(BM_InstantiateDestroy100)->Unit(benchmark::kMicrosecond);

void BM_Frame1000EmptyUpdates(benchmark::State& st) {
    Engine e(quiet());
    for (int i = 0; i < 1000; ++i) e.CreateObject("O")->AddComponent<Empty>();
    // One frame runs untimed first, which keeps first-frame work out of the measurement.
    e.Step();
    for (auto _ : st) e.Step();
}
BENCHMARK(BM_Frame1000EmptyUpdates)->Unit(benchmark::kMicrosecond);

void BM_Frame1000Routines(benchmark::State& st) {
    Engine e(quiet());
    auto* l = e.CreateObject("L")->AddComponent<Looper>();
    // All 1000 routines belong to one component, so the result reflects routines rather than
    // objects.
    for (int i = 0; i < 1000; ++i) l->StartCoroutine(l->Loop());
    e.Step();
    for (auto _ : st) e.Step();
}
BENCHMARK(BM_Frame1000Routines)->Unit(benchmark::kMicrosecond);

// Routines started and ended every frame: their frames and table entries.
void BM_Frame100ShortRoutines(benchmark::State& st) {
    Engine e(quiet());
    auto* l = e.CreateObject("L")->AddComponent<Looper>();
    l->startsPerFrame = 100;
    e.Step();
    for (auto _ : st) e.Step();
}
BENCHMARK(BM_Frame100ShortRoutines)->Unit(benchmark::kMicrosecond);

// A housekeeping frame with more than 128 MiB in use: read the heap, full trim.
void BM_HousekeepingFrameAbove128MiB(benchmark::State& st) {
    std::vector<void*> blocks;
    for (int i = 0; i < 140; ++i) {
        // 140 blocks of 1 MiB make 146800640 bytes, above the 134217728 tested below. They are
        // held until the loop ends, so collecting cannot release them.
        void* p = std::malloc(1 << 20);
        // Writing to the blocks makes the system back them with real pages.
        std::memset(p, 1, 1 << 20);
        blocks.push_back(p);
    }
    for (auto _ : st) {
        long long m = Memory::heapInUse();
        if (m > 134217728) Memory::collect();
        benchmark::DoNotOptimize(m);
    }
    for (void* p : blocks) std::free(p);
}
BENCHMARK(BM_HousekeepingFrameAbove128MiB)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return testing_support::benchmarkMain(argc, argv); }
