#include "engine/app/BrowserLoop.h"

#include <emscripten.h>

namespace engine {
namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<void()> end;
};
Loop* g_loop = nullptr;

void tick(void*) {
    if (!g_loop || g_loop->frame()) return;
    emscripten_cancel_main_loop();
    Loop* done = g_loop;
    g_loop = nullptr;
    done->end();
    delete done;
    // The page shows that the game has ended (a quit from its menu).
    EM_ASM(if (Module.onRunEnded) Module.onRunEnded(););
}
}  // namespace

void BrowserLoop::run(std::function<bool()> frame, std::function<void()> end) {
    g_loop = new Loop{std::move(frame), std::move(end)};
    // 0 fps: the browser's own pace (requestAnimationFrame); no simulated
    // infinite loop, so main returns and nothing on its stack unwinds.
    emscripten_set_main_loop_arg(tick, nullptr, 0, 0);
}

}  // namespace engine
