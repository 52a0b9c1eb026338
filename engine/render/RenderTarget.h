#pragma once
// An offscreen RGBA8 + depth framebuffer (headless screenshots, tests,
// benchmarks), optionally multisampled: then it is drawn into and resolved
// into another framebuffer. Needs a current GL context.
#include <string>

namespace engine {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;

    // samples 0: plain; else clamped to what the driver offers.
    bool create(int width, int height, std::string& error, int samples = 0);
    void destroy();
    // Averages the samples into `fbo` (same size) and leaves `fbo` bound.
    void resolveTo(unsigned fbo) const;
    // Scales the colour into `fbo` of w x h (filtered), leaves `fbo` bound
    // with its viewport set. Single-sampled targets only.
    void blitTo(unsigned fbo, int w, int h) const;
    int samples() const { return samples_; }
    int requestedSamples() const { return requested_; }
    unsigned framebuffer() const { return fbo_; }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0, samples_ = 0, requested_ = 0;
};

}  // namespace engine
