/*
 * Owns a framebuffer with one colour and one depth renderbuffer. create() builds all three or
 * leaves none, the two copy methods move the colour into another framebuffer, and destroy()
 * returns the object to its empty state.
 */
#include "engine/render/RenderTarget.h"

#include <epoxy/gl.h>

namespace engine {

RenderTarget::~RenderTarget() { destroy(); }

bool RenderTarget::create(int width, int height, std::string& error, int samples) {
    destroy();
    // Kept beside the clamped count: a request for 8 on a driver that offers 4 gives samples() 4
    // and requestedSamples() 8, so a caller comparing requests does not rebuild the target each
    // frame.
    requested_ = samples;
    GLint most = 0;
    if (samples > 0) glGetIntegerv(GL_MAX_SAMPLES, &most);
    // If the driver reports 0, samples becomes 0 and the storage is plain.
    samples = samples > most ? int(most) : samples;
    auto storage = [&](GLenum format) {
        if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        else glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    storage(GL_RGBA8);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    storage(GL_DEPTH_COMPONENT24);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "offscreen framebuffer incomplete (status " + std::to_string(status) + ")";
        destroy();
        return false;
    }
    w_ = width;
    h_ = height;
    samples_ = samples > 0 ? samples : 0;
    return true;
}

void RenderTarget::resolveTo(unsigned fbo) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    // Resolving samples needs equal rectangles on both sides, hence the same size twice.
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void RenderTarget::blitTo(unsigned fbo, int w, int h) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
}

void RenderTarget::destroy() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    // Zeroed names make a second destroy() do nothing.
    fbo_ = color_ = depth_ = 0;
    w_ = h_ = samples_ = 0;
}

}  // namespace engine
