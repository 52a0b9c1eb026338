#pragma once
// An offscreen RGBA8 + depth framebuffer (headless screenshots, tests,
// benchmarks). Needs a current GL context.
#include <string>

namespace engine {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;

    bool create(int width, int height, std::string& error);
    void destroy();
    unsigned framebuffer() const { return fbo_; }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
};

}  // namespace engine
