#pragma once
// The browser's frame loop: a page may not block, so the run's frames are
// called from the browser's animation frames instead of a loop of our own.
#include <functional>

namespace engine {

class BrowserLoop {
public:
    // Calls frame once per animation frame until it returns false, then end
    // once; returns at once (the page keeps the run alive after main).
    static void run(std::function<bool()> frame, std::function<void()> end);
};

}  // namespace engine
