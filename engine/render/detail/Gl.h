#pragma once
// The GL the renderer draws with, chosen at build time: desktop GL 3.3 core
// through epoxy, or OpenGL ES 3.0 (WebGL2 in a browser) when KB_GLES is
// defined. Only the few calls ES lacks are filled in here; the differences
// that need other work (instance data, glyph masks, shader headers) are in
// GpuDevice.cpp.
#ifdef KB_GLES
#include <GLES3/gl3.h>

namespace engine::detail {
constexpr bool kGles = true;
// GL version as epoxy reports it (3.0 is ES's "3.3 core" for our needs).
inline int glVersion() { return 30; }
}  // namespace engine::detail

inline void glClearDepth(double d) { glClearDepthf(static_cast<GLfloat>(d)); }
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
#else
#include <epoxy/gl.h>

namespace engine::detail {
constexpr bool kGles = false;
inline int glVersion() { return epoxy_gl_version(); }
}  // namespace engine::detail
#endif
