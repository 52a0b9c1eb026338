// tools/bench watch: what the content watch costs a frame while nothing
// changes (an empty frame with and without it, one quiet poll), and how
// long one saved level takes to apply in the running game scene.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/content/ContentReload.h"
#include "engine/content/FileWatcher.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/BenchmarkMain.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// A copy of the shipped content, so a save touches nothing of the tree.
struct ContentCopy {
    fs::path path;
    ContentCopy() {
        std::string t = (fs::temp_directory_path() / "kbbench-XXXXXX").string();
        path = mkdtemp(t.data());
        fs::copy(KB_DEFAULT_CONTENT_DIR, path, fs::copy_options::recursive);
    }
    ~ContentCopy() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void BM_QuietPoll(benchmark::State& s) {
    ContentCopy content;
    FileWatcher w(content.path.string());
    if (!w.ok()) return s.SkipWithError(w.error().c_str());
    for (auto _ : s) benchmark::DoNotOptimize(w.poll());
}
BENCHMARK(BM_QuietPoll)->Unit(benchmark::kNanosecond);

// An engine with nothing in it: the frame loop's own cost, watch or not.
void BM_EmptyFrame(benchmark::State& s) {
    ContentCopy content;
    EngineConfig c;
    c.contentDir = content.path.string();
    Engine e(c);
    Log::setConsoleEnabled(false);
    bool watching = s.range(0) && ContentReload::of(e).watch();
    Log::setConsoleEnabled(true);
    if (s.range(0) && !watching) return s.SkipWithError("no watch");
    for (auto _ : s) e.Step();
    s.SetLabel(s.range(0) ? "watching" : "not watching");
}
BENCHMARK(BM_EmptyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// One save of a level in play, from the file to the rebuilt level (its
// template, the templates that embed it, the level made again).
void BM_ApplyLevelSave(benchmark::State& s) {
    ContentCopy content;
    EngineConfig c;
    c.contentDir = content.path.string();
    Engine e(c);
    Log::setConsoleEnabled(false);
    if (!e.LoadSceneNow("GameScene")) return s.SkipWithError("GameScene did not load");
    e.RunFrames(2);
    auto& reload = ContentReload::of(e);
    for (auto _ : s) {
        reload.apply({"resources/Level1.json"});
        s.PauseTiming();
        e.RunFrames(1);  // the old level's destroy at the frame's end
        s.ResumeTiming();
    }
    Log::setConsoleEnabled(true);
    if (reload.hasErrors()) s.SkipWithError(reload.errorLines().front().c_str());
}
BENCHMARK(BM_ApplyLevelSave)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) { return testing_support::benchmarkMain(argc, argv); }
