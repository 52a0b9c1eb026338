/*
 * Owns the OpenGL objects and issues the draw calls for shadows, lit meshes, sky, particles and
 * the 2D overlay. init() must succeed on a current context before anything is drawn. In a frame,
 * beginTarget() picks the framebuffer and uploadInstances() fills the buffers that the shadow and
 * lit passes index by each group's firstInstance. Meshes and textures are uploaded on first use,
 * again when their version changes, and dropped by collectGarbage() when unused. The passes share
 * GL state, so each sets what it needs and puts back the blending, culling or depth writes that
 * later ones rely on.
 */
#include "engine/render/GpuDevice.h"

#include "engine/render/detail/Gl.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <array>

namespace engine::detail {

namespace {

// Vertex work runs on one thread in llvmpipe, fragment work on all cores:
// the vertex shader only places the vertex, and fragments read the
// instance's material values from the instance buffer (a buffer texture).
const char* kLitVs = R"(layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform int u_baseInstance;
out vec3 v_world;
out vec3 v_nrm;
out vec2 v_uv;
out vec3 v_obj;
flat out int v_inst;
#ifdef SHADOWS
// The light's projection is orthographic, so its coordinates interpolate
// exactly: one matrix product a vertex instead of one a pixel.
out vec3 v_light;
#endif
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    v_world = w.xyz;
    // Inverse transpose for rotation x scale matrices: M * S^-2 (no per-vertex inverse).
    vec3 s2 = vec3(dot(i_m0.xyz, i_m0.xyz), dot(i_m1.xyz, i_m1.xyz), dot(i_m2.xyz, i_m2.xyz));
    v_nrm = mat3(m) * (a_nrm / max(s2, vec3(1e-8)));
    v_uv = a_uv;
    v_obj = a_pos;
    v_inst = u_baseInstance + gl_InstanceID;
#ifdef SHADOWS
    v_light = (u_lightViewProj * w).xyz * 0.5 + 0.5;
#endif
    gl_Position = u_viewProj * w;
}
)";

// Built in variants (the #defines before it): a software rasteriser runs
// both sides of every branch, so a draw gets only the features it uses:
// SPOTS (noise spots), TEXTURED, SHADOWS, FOG_MODE 0 off, 1 linear, 2 exp, 3 exp2.
const char* kLitFs = R"(in vec3 v_world;
in vec3 v_nrm;
in vec2 v_uv;
in vec3 v_obj;
flat in int v_inst;
#ifdef SHADOWS
in vec3 v_light;
#endif
uniform vec3 u_camPos;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambSky;
uniform vec3 u_ambGround;
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;
uniform float u_shadowStrength;
uniform sampler2DShadow u_shadowMap;
uniform sampler2D u_tex;
out vec4 o_color;

#ifdef SPOTS
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float valueNoise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i + vec3(0, 0, 0)), hash(i + vec3(1, 0, 0)), f.x),
                   mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                   mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
#endif

void main() {
    int t = v_inst * 9 + 4;
    vec4 v_color = instanceTexel(t);
    vec4 v_params = instanceTexel(t + 2);
    vec4 v_emission = instanceTexel(t + 3);
    vec4 v_flags = instanceTexel(t + 4);
    vec4 base = v_color;
#ifdef TEXTURED
    base *= texture(u_tex, v_uv);
#endif
#ifdef SPOTS
    // Noise spots in object space, so they stick to the body as it moves.
    if (v_params.y > 0.0) {
        vec4 v_spot = instanceTexel(t + 1);
        vec3 q = v_obj * vec3(v_params.z, v_params.w, v_params.z);
        float n = valueNoise(q) * 0.7 + valueNoise(q * 2.03 + 7.1) * 0.3;
        float edge = 1.0 - v_params.y;
        float s = smoothstep(edge - 0.03, edge + 0.03, n);
        base.rgb = mix(base.rgb, v_spot.rgb, s * v_spot.a);
    }
#endif
    vec3 col;
    if (v_flags.y > 0.5) {
        col = base.rgb;
    } else {
        vec3 n = normalize(v_nrm);
        if (!gl_FrontFacing) n = -n;
        vec3 v = normalize(u_camPos - v_world);
        float ndl = dot(n, u_toLight);
        // Wrapped diffuse: a soft key light that still shapes the dark side.
        float diff = clamp((ndl + 0.35) / 1.35, 0.0, 1.0);
        float sh = 1.0;
#ifdef SHADOWS
        if (v_flags.x > 0.5) {
            vec3 p = v_light;
            if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0) {
                p.z = min(p.z - 0.0015, 1.0);
                sh = texture(u_shadowMap, p);
            }
            sh = mix(1.0, sh, u_shadowStrength);
            // Faces turned from the light are dark already: no double darkening.
            sh = mix(1.0, sh, clamp(ndl * 4.0 + 0.6, 0.0, 1.0));
        }
#endif
        vec3 amb = mix(u_ambGround, u_ambSky, n.y * 0.5 + 0.5);
        vec3 h = normalize(u_toLight + v);
        float gloss = v_emission.w;
        float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss)) * gloss * 0.6 * step(0.0, ndl);
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;
        col = base.rgb * (amb + u_lightColor * diff * sh) + u_lightColor * specular * sh + amb * rim + v_emission.rgb;
        // Soft shoulder above 0.8: bright colours keep their hue instead of clipping to white.
        vec3 over = max(col - 0.8, 0.0);
        col = min(col, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
    }
    float g = dot(col, vec3(0.299, 0.587, 0.114));
    col = mix(vec3(g), col, v_params.x);
#if FOG_MODE != 0
    float d = length(v_world - u_camPos);
#if FOG_MODE == 1
    float f = clamp((u_fogParams.y - d) / max(u_fogParams.y - u_fogParams.x, 0.001), 0.0, 1.0);
#elif FOG_MODE == 2
    float f = exp(-u_fogParams.z * d);
#else
    float f = exp(-(u_fogParams.z * d) * (u_fogParams.z * d));
#endif
    col = mix(u_fogColor, col, f);
#endif
    o_color = vec4(clamp(col, 0.0, 1.0), base.a);
}
)";

// The matrix columns sit at the same locations 3 to 6 as in the lit shader, so
// bindInstanceAttribs() and the mesh's vertex array serve both programs.
const char* kDepthVs = R"(layout(location = 0) in vec3 a_pos;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * (mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0)); }
)";
// The body is empty because the shadow framebuffer has no colour attachment; depth is written
// without any shader output.
const char* kDepthFs = R"(void main() {}
)";

// One triangle covers the whole screen with no vertex buffer: ids 0, 1 and 2 give (-1, -1), (3,
// -1) and (-1, 3). Its z of 1 puts the sky at the far plane.
const char* kSkyVs = R"(out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
// Each pixel is taken back to a world point on the far plane, and only the height of the direction
// to it picks the colour. Contrast scales the result around 0.5 before exposure multiplies it.
const char* kSkyFs = R"(in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_camPos;
uniform vec4 u_zenith;
uniform vec4 u_horizon;
uniform vec4 u_ground;
uniform vec3 u_params;  // contrast, exposure, sharpness
out vec4 o_color;
void main() {
    vec4 p = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - u_camPos);
    float y = dir.y;
    vec3 col;
    if (y >= 0.0) col = mix(u_horizon.rgb, u_zenith.rgb, 1.0 - exp(-y * u_params.z * 3.0));
    else col = mix(u_horizon.rgb, u_ground.rgb, smoothstep(0.0, 0.6, -y));  // horizon colour just below, for fog to meet
    col = ((col - 0.5) * u_params.x + 0.5) * u_params.y;
    o_color = vec4(clamp(col, 0.0, 1.0), 1.0);
}
)";

// Ids 0 to 3 give the corners of a strip. The corner is narrowed by i_rotFlip.y, turned, and added
// after the view transform, so the quad faces the camera; i_posSize.w is its full width. Particles
// with a look above 0.5 also darken as they narrow, down to 0.65 of their colour when edge on.
const char* kParticleVs = R"(layout(location = 0) in vec4 i_posSize;
layout(location = 1) in vec4 i_color;
layout(location = 2) in vec4 i_rotFlip;
uniform mat4 u_view;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
flat out float v_look;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    v_uv = corner;
    float c = cos(i_rotFlip.x), s = sin(i_rotFlip.x);
    vec2 q = corner * vec2(i_rotFlip.y, 1.0) * i_posSize.w * 0.5;
    q = vec2(c * q.x - s * q.y, s * q.x + c * q.y);
    vec4 eye = u_view * vec4(i_posSize.xyz, 1.0);
    eye.xy += q;
    v_color = i_color;
    if (i_rotFlip.z > 0.5) v_color.rgb *= 0.65 + 0.35 * abs(i_rotFlip.y);
    v_look = i_rotFlip.z;
    gl_Position = u_proj * eye;
}
)";
// A look above 0.5 fills the whole quad. Otherwise the alpha fades from the centre to a round
// edge: at r2 = 0.5 it is 0.25, and beyond 1 the pixel is dropped.
const char* kParticleFs = R"(in vec2 v_uv;
in vec4 v_color;
flat in float v_look;
out vec4 o_color;
void main() {
    float a;
    if (v_look > 0.5) a = 1.0;
    else {
        float r2 = dot(v_uv, v_uv);
        if (r2 > 1.0) discard;
        a = (1.0 - r2) * (1.0 - r2);
    }
    o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

// Pixels from the bottom left become clip coordinates: on a target 1080 wide, x = 0 gives -1, 540
// gives 0 and 1080 gives 1.
const char* kUiVs = R"(layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";
// One program draws both plain and textured runs, since a run without a texture gets the white one
// and keeps its vertex colour.
const char* kUiFs = R"(in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = v_color * texture(u_tex, v_uv); }
)";

// Every shader starts with its GL's header; ES needs precisions stated.
const char* kGlslHeader = kGles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                  "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
                                : "#version 330 core\n";
// The lit program's instance texels (9 per instance; material values from
// texel 4): a buffer texture on the desktop, rows of an RGBA32F texture on
// ES, which has no buffer textures.
const char* kInstanceFetch = kGles
                                 ? "uniform highp sampler2D u_instances;\n"
                                   "vec4 instanceTexel(int t) { return texelFetch(u_instances, ivec2(t % 1024, t / 1024), 0); }\n"
                                 : "uniform samplerBuffer u_instances;\n"
                                   "vec4 instanceTexel(int t) { return texelFetch(u_instances, t); }\n";
// Must equal the 1024 written in the ES text of kInstanceFetch, or the shader looks up texels in
// the wrong row.
constexpr int kInstanceRow = 1024;  // texels per row of the ES instance texture
#ifdef KB_GLES
const GLenum kInstanceTarget = GL_TEXTURE_2D;
#else
const GLenum kInstanceTarget = GL_TEXTURE_BUFFER;
#endif

// Returns 0 and fills error on failure; on success error is left as it was. The prelude carries
// the #defines and helper functions of a variant.
unsigned compile(GLenum type, const char* body, std::string& error, const char* prelude = "") {
    GLuint s = glCreateShader(type);
    // The header goes first because GLSL allows nothing but comments and blanks before #version;
    // the #defines must come before the body that tests them.
    const char* src[3] = {kGlslHeader, prelude, body};
    glShaderSource(s, 3, src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a program the caller owns, or 0 with the compiler's or linker's message in error.
// Nothing is left behind on failure.
unsigned link(const char* vs, const char* fs, std::string& error, const char* fsPrelude = "", const char* vsPrelude = "") {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error, vsPrelude);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error, fsPrelude);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Gives -1 for a uniform the program does not have or that was optimised away, and glUniform calls
// ignore that location. This lets setLitFrame() set the fog and shadow values on variants that
// lack them.
GLint loc(unsigned prog, const char* name) { return glGetUniformLocation(prog, name); }
// glUniform writes to the program in use, not to prog, so glUseProgram(prog) has to come before
// this and the other setters. GL_FALSE fits because glm stores columns first, as GL does.
void setMat(unsigned prog, const char* name, const Mat4& m) { glUniformMatrix4fv(loc(prog, name), 1, GL_FALSE, glm::value_ptr(m)); }
void setVec3(unsigned prog, const char* name, const Vec3& v) { glUniform3fv(loc(prog, name), 1, glm::value_ptr(v)); }
void setVec4(unsigned prog, const char* name, const Vec4& v) { glUniform4fv(loc(prog, name), 1, glm::value_ptr(v)); }
}  // namespace

GpuDevice::GpuDevice() = default;

// Needs the GL context still current. The delete calls for buffers, textures and vertex arrays
// ignore the name 0.
GpuDevice::~GpuDevice() {
    for (auto& [m, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [t, g] : textures_) glDeleteTextures(1, &g.id);
    for (unsigned p : litProgs_)
        if (p) glDeleteProgram(p);
    for (unsigned p : {depthProg_, skyProg_, particleProg_, uiProg_})
        if (p) glDeleteProgram(p);
    unsigned vaos[] = {emptyVao_, particleVao_, uiVao_};
    glDeleteVertexArrays(3, vaos);
    unsigned bufs[] = {instanceVbo_, shadowVbo_, particleVbo_, uiVbo_, uiIbo_};
    glDeleteBuffers(5, bufs);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    unsigned texs[] = {shadowTex_, whiteTex_, instanceTex_};
    glDeleteTextures(3, texs);
}

// Checks the context version, builds the programs and creates the objects whose layout never
// changes. On false, error says why; what was already made stays in the members for the
// destructor. The shadow map is not made here, since shadowPass() knows its size.
bool GpuDevice::init(std::string& error) {
    if (glVersion() < (kGles ? 30 : 33)) {
        // glVersion() packs major and minor as tens and ones: 32 is printed as 3.2.
        error = std::string(kGles ? "OpenGL ES 3.0" : "OpenGL 3.3") + " or later is needed, the context offers " +
                std::to_string(glVersion() / 10) + "." + std::to_string(glVersion() % 10);
        return false;
    }
    // The variant with every feature stands for them all: if it builds, each does.
    {
        std::string defs = "#define SPOTS\n#define TEXTURED\n#define SHADOWS\n#define FOG_MODE 3\n";
        // Only the fragment shader reads instance texels, so the vertex shader gets the #defines
        // alone. Both need the same SHADOWS setting, because v_light has to exist on both sides.
        std::string fsPrelude = defs + kInstanceFetch;
        // The reference points into the table litProgram() reads, so this variant is not built a
        // second time when a draw asks for it.
        unsigned& all = litProgs_[size_t(kLitSpots | kLitTextured | kLitShadows | (3 << kLitFogShift))];
        if (!(all = link(kLitVs, kLitFs, error, fsPrelude.c_str(), defs.c_str()))) return false;
    }
    if (!(depthProg_ = link(kDepthVs, kDepthFs, error))) return false;
    if (!(skyProg_ = link(kSkyVs, kSkyFs, error))) return false;
    if (!(particleProg_ = link(kParticleVs, kParticleFs, error))) return false;
    if (!(uiProg_ = link(kUiVs, kUiFs, error))) return false;
    // Core profiles refuse to draw without a bound vertex array, even when the shader makes its
    // own vertices as the sky does.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &shadowVbo_);
    glGenTextures(1, &instanceTex_);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Each particle is three vec4 at byte offsets 0, 16 and 32, matching locations 0 to 2 of the
    // particle shader. Divisor 1 steps them once per particle, not once per corner.
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribPointer(GLuint(i), 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstanceGpu), reinterpret_cast<void*>(sizeof(Vec4) * size_t(i)));
        glVertexAttribDivisor(GLuint(i), 1);
    }

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The index buffer binding is stored in the bound vertex array, so this must follow the bind
    // of uiVao_. The attribute pointers below likewise remember uiVbo_, and overlay() only has to
    // refill the two buffers.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE maps the bytes 0..255 to 0..1, so packed colours reach the shader as ordinary
    // floats.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    glBindVertexArray(0);

    // Stands in wherever a draw has no texture: multiplying by white leaves the colour as it is.
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    uint32_t white = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // The default minifying filter wants mipmaps; without this the single-level texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Warm every program up: the first draw of a program compiles it (~25 ms on llvmpipe).
    return true;
}

// Returns the GPU copy of m, which must not be null, and marks it as used in this frame. Geometry
// changes are noticed only through version(), so edited vertices or indices stay invisible until
// it changes. An upload leaves the mesh's vertex array bound.
GpuDevice::MeshGpu& GpuDevice::mesh(Mesh* m) {
    MeshGpu& g = meshes_[m];
    g.lastUse = frame_;
    if (g.vao && g.version == m->version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // Comes before the index buffer bind and the attribute pointers, which are recorded in
    // whichever vertex array is bound.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size() * sizeof(Vertex)), m->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)), m->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    g.indexCount = int(m->indices.size());
    g.version = m->version();
    return g;
}

// Returns the GL name for t, uploading it when it is new or its version changed. A cached texture
// is not bound, and an upload binds to the active unit, so callers select the unit first and bind
// the result themselves.
unsigned GpuDevice::texture(Texture* t) {
    if (!t) return whiteTex_;
    TexGpu& g = textures_[t];
    g.lastUse = frame_;
    if (g.id && g.version == t->version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Rows of one-byte pixels are packed tightly; with the default alignment of 4, a mask 5 pixels
    // wide would be read as 8 bytes a row. The default is put back below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool r8 = t->format == TextureFormat::R8;
    if (r8 && kGles) {
        // No swizzle on WebGL: the coverage mask goes up as white with alpha.
        std::vector<uint8_t> rgba(t->pixels.size() * 4, 255);
        // Red, green and blue keep the 255 they were filled with; only the fourth byte takes the
        // coverage.
        for (size_t i = 0; i < t->pixels.size(); ++i) rgba[i * 4 + 3] = t->pixels[i];
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, t->width, t->height, 0, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                     t->pixels.data());
    }
#ifndef KB_GLES
    if (r8) {
        // Coverage masks (glyphs) read as white with alpha.
        GLint swz[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swz);
    }
#endif
    // Neither filter uses mipmaps, as only level 0 is uploaded.
    GLint filter = t->linearFilter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    g.version = t->version();
    return g.id;
}

// Also sets the frame number that mesh() and texture() stamp on what they use, so it has to be
// called as frames advance or nothing ages. Something last used in frame 100 survives frame 220
// and is freed in frame 221.
void GpuDevice::collectGarbage(long frame) {
    frame_ = frame;
    // Two seconds unused at 60 fps: freed (a renderer that is drawn again re-uploads).
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame - it->second.lastUse > 120) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase() returns the next entry, so the iterator moves on only in the other branch.
            it = meshes_.erase(it);
        } else ++it;
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame - it->second.lastUse > 120) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else ++it;
    }
}

// Starts a target and its statistics. The size is kept because shadowPass() changes the viewport
// and has to put this one back; calling this after the shadow pass would lose that pass's draw
// counts.
void GpuDevice::beginTarget(unsigned fbo, int w, int h) {
    targetW_ = w;
    targetH_ = h;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    drawCalls = 0;
    triangles = 0;
}

void GpuDevice::clear(bool color, const Color& c, bool depth) {
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // glClear obeys the depth mask, so a mask left off would keep the old depths.
        glDepthMask(GL_TRUE);
        // Depth 1 is the far plane, which lets the sky triangle at z = 1 pass its less-or-equal
        // test where nothing was drawn.
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    // The scissor box limits clears too; one left on would clear only part of the target.
    glDisable(GL_SCISSOR_TEST);
    if (bits) glClear(bits);
}

// Replaces the instance data of both passes. The colour list feeds litPass() and the matrix list
// shadowPass(), and a group's firstInstance counts within the list of its own pass. Call it before
// either pass draws.
void GpuDevice::uploadInstances(const std::vector<InstanceData>& colour, const std::vector<Mat4>& shadow) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Never empty: a buffer texture needs storage.
    static const InstanceData none{};
    const InstanceData* data = colour.empty() ? &none : colour.data();
    // With no instances one blank record is stored; no group refers to it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(colour.size(), 1) * sizeof(InstanceData)), data, GL_STREAM_DRAW);
#ifdef KB_GLES
    uploadInstanceTexture(data, std::max<size_t>(colour.size(), 1));
#else
    glBindTexture(kInstanceTarget, instanceTex_);
    // Lets fragments read the same buffer that supplies the vertex matrices, as RGBA32F texels, so
    // the data is uploaded once.
    glTexBuffer(kInstanceTarget, GL_RGBA32F, instanceVbo_);
    glBindTexture(kInstanceTarget, 0);
#endif
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shadow.size() * sizeof(Mat4)), shadow.data(), GL_STREAM_DRAW);
}

void GpuDevice::uploadInstanceTexture(const InstanceData* data, size_t count) {
    // The same texels as the buffer, row after row; the last row partly filled.
    size_t texels = count * sizeof(InstanceData) / sizeof(Vec4);
    // Rounded up. With the 9 texels per instance the shader expects, 300 instances make 2700
    // texels and need 3 rows: 2 full ones and 652 texels in the third.
    int rows = int((texels + kInstanceRow - 1) / kInstanceRow);
    glBindTexture(GL_TEXTURE_2D, instanceTex_);
    // The storage only grows. A smaller frame overwrites the first rows and leaves old texels
    // after them, which no instance index of that frame reaches.
    if (rows > instanceRows_) {
        instanceRows_ = rows;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kInstanceRow, rows, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    const auto* texel = reinterpret_cast<const Vec4*>(data);
    // Whole rows go up as one block. The remainder is sent on its own, since a rectangle that
    // included it would read past the end of data.
    int full = int(texels / kInstanceRow);
    if (full > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kInstanceRow, full, GL_RGBA, GL_FLOAT, texel);
    if (int rest = int(texels % kInstanceRow))
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest, 1, GL_RGBA, GL_FLOAT, texel + size_t(full) * kInstanceRow);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Points the matrix attributes of the bound vertex array at buffer, starting at a byte offset. The
// offset does the work of a base instance: with 64-byte matrices, firstInstance 10 starts at byte
// 640. The caller must bind the mesh's vertex array first, and do this for every draw, since both
// passes rewrite the same slots.
void GpuDevice::bindInstanceAttribs(unsigned buffer, size_t offset, bool full) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Only the step between instances differs: whole records for the lit pass, bare matrices for
    // the shadow pass. Both begin with the four columns.
    GLsizei stride = full ? GLsizei(sizeof(InstanceData)) : GLsizei(sizeof(Mat4));
    int count = 4;  // the matrix; material values are read by fragments
    for (int i = 0; i < count; ++i) {
        GLuint l = GLuint(3 + i);
        glEnableVertexAttribArray(l);
        // The pointer remembers the buffer bound at this moment, so the bind above has to come
        // first.
        glVertexAttribPointer(l, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset + sizeof(Vec4) * size_t(i)));
        glVertexAttribDivisor(l, 1);
    }
    // Locations 7 to 11 are not inputs of either program and stay off.
    for (int i = count; i < 9; ++i) glDisableVertexAttribArray(GLuint(3 + i));
}

// Draws the groups' depth as seen from the light into a square map of size by size texels. The
// caller's framebuffer is saved at the start and bound again at the end, so this can run between
// beginTarget() and litPass().
void GpuDevice::shadowPass(const std::vector<DrawGroup>& groups, const Mat4& lightViewProj, int size) {
    GLint prevFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    // Texture storage and framebuffer are set up on the first call and again only when the size
    // changes; other calls reuse them.
    if (shadowSize_ != size) {
        if (!shadowTex_) glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The lit shader samples this as sampler2DShadow, which needs compare mode: a lookup
        // returns how far the pixel's depth passes against the map, and linear filtering can
        // soften the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // With a depth attachment alone there is no colour buffer to draw to or read from, and
        // desktop GL 3.3 may call the framebuffer incomplete otherwise.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowSize_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    // Has to be on before the clear and the draws, as both write depth only through this mask.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Back faces into the map: lit surfaces never compare against themselves.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glUseProgram(depthProg_);
    setMat(depthProg_, "u_viewProj", lightViewProj);
    for (auto& g : groups) {
        MeshGpu& m = mesh(g.mesh);
        // mesh() may have bound another vertex array or none at all, so the bind is explicit
        // before the instance attributes are set.
        glBindVertexArray(m.vao);
        bindInstanceAttribs(shadowVbo_, g.firstInstance * sizeof(Mat4), false);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(g.instanceCount));
        ++drawCalls;
        triangles += m.indexCount / 3 * int(g.instanceCount);
    }
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
    // The viewport is not part of the framebuffer binding and would otherwise keep the shadow
    // map's size.
    glViewport(0, 0, targetW_, targetH_);
}

// Which lit variant a draw needs: its own features and the frame's.
int GpuDevice::litVariant(const DrawGroup& g, const LitFrame& f) const {
    bool all = !specialised_;  // every feature, chosen per pixel, as one program would
    int v = 0;
    if (g.spots || all) v |= kLitSpots;
    if (g.texture || all) v |= kLitTextured;
    if (f.shadows) v |= kLitShadows;
    // The fog mode sits above the feature bits, and litProgram() shifts it back down. Clamping to
    // 0..3 keeps the index inside the range the table is made for: a mode of 7 counts as 3.
    return v | (std::clamp(f.fogMode, 0, 3) << kLitFogShift);
}

// Builds a variant the first time a draw needs it and returns the stored program after that. The
// result is 0 when it does not link, and litPass() then leaves the group out.
unsigned GpuDevice::litProgram(int variant) {
    unsigned& p = litProgs_[size_t(variant)];
    if (p) return p;
    std::string defs;
    if (variant & kLitSpots) defs += "#define SPOTS\n";
    if (variant & kLitTextured) defs += "#define TEXTURED\n";
    if (variant & kLitShadows) defs += "#define SHADOWS\n";
    defs += "#define FOG_MODE " + std::to_string(variant >> kLitFogShift) + "\n";
    std::string fsPrelude = defs + kInstanceFetch, error;
    p = link(kLitVs, kLitFs, error, fsPrelude.c_str(), defs.c_str());
    // The sources are ours: a variant that does not build is a fault of this file.
    if (!p) Log::errorf("lit program variant {}: {}", variant, error);
    return p;
}

// The frame's values into a lit program (once per program and pass).
void GpuDevice::setLitFrame(unsigned prog, const LitFrame& f) {
    setMat(prog, "u_viewProj", f.viewProj);
    // The sampler units are a contract with litPass(): 0 for the group's texture, 1 for the shadow
    // map, 2 for the instance texels. Samplers of different types must not share a unit when a
    // draw is made.
    glUniform1i(loc(prog, "u_instances"), 2);
    setMat(prog, "u_lightViewProj", f.lightViewProj);
    setVec3(prog, "u_camPos", f.cameraPos);
    setVec3(prog, "u_toLight", f.toLight);
    setVec3(prog, "u_lightColor", f.lightColor);
    setVec3(prog, "u_ambSky", f.ambientSky);
    setVec3(prog, "u_ambGround", f.ambientGround);
    setVec3(prog, "u_fogColor", f.fogColor);
    setVec3(prog, "u_fogParams", f.fogParams);
    glUniform1f(loc(prog, "u_shadowStrength"), f.shadowStrength);
    glUniform1i(loc(prog, "u_tex"), 0);
    glUniform1i(loc(prog, "u_shadowMap"), 1);
}

// Draws the groups in the order given, so the caller decides what blended groups are drawn over.
// Needs uploadInstances() first and, when f.shadows is set, a shadow map from shadowPass().
void GpuDevice::litPass(const std::vector<DrawGroup>& groups, const LitFrame& f) {
    if (groups.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Our world is left-handed (x right when looking along +z): the view flip
    // turns front faces clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(kInstanceTarget, instanceTex_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Unit 0 stays active for the loop: texture() may upload and bind there, and on another unit
    // it would push out the shadow map or the instance texels.
    glActiveTexture(GL_TEXTURE0);
    std::array<bool, kLitVariants> ready{};  // frame values set this pass
    unsigned current = 0;
    GLint baseInstance = -1;
    for (auto& g : groups) {
        int variant = litVariant(g, f);
        unsigned prog = litProgram(variant);
        if (!prog) continue;
        // Neighbouring groups of the same variant skip the program switch, so sorting by variant
        // saves work but is not required.
        if (prog != current) {
            glUseProgram(prog);
            // Uniform values stay with their program, so coming back to a variant later in this
            // pass needs no second upload.
            if (!ready[size_t(variant)]) setLitFrame(prog, f), ready[size_t(variant)] = true;
            // Each program may place the uniform elsewhere, so its location is looked up again
            // after a switch.
            baseInstance = loc(prog, "u_baseInstance");
            current = prog;
        }
        MeshGpu& m = mesh(g.mesh);
        glBindVertexArray(m.vao);
        bindInstanceAttribs(instanceVbo_, g.firstInstance * sizeof(InstanceData), true);
        glBindTexture(GL_TEXTURE_2D, texture(g.texture));
        // gl_InstanceID starts at 0 in each draw, whatever the attribute offset. Adding the
        // group's first index lets fragments find their record: in a group starting at 10, the
        // third instance reads record 12.
        glUniform1i(baseInstance, GLint(g.firstInstance));
        // Both sides are drawn; the shader turns the normal round on back faces so that they are
        // lit properly.
        if (g.doubleSided) glDisable(GL_CULL_FACE);
        if (g.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces still test against depth but do not write it, so they do not hide
            // what is drawn behind them later.
            glDepthMask(GL_FALSE);
        }
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(g.instanceCount));
        ++drawCalls;
        triangles += m.indexCount / 3 * int(g.instanceCount);
        // Back to the pass's defaults, because the next group switches these states only when it
        // differs from them.
        if (g.doubleSided) glEnable(GL_CULL_FACE);
        if (g.blend) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }
}

// Fills only pixels still at the far depth, so it fits after the opaque meshes, where covered
// pixels cost no shading.
void GpuDevice::sky(const SkyFrame& f) {
    glEnable(GL_DEPTH_TEST);
    // The triangle lies exactly at depth 1, the cleared value; GL_LESS would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProg_);
    setMat(skyProg_, "u_invViewProj", f.invViewProj);
    setVec3(skyProg_, "u_camPos", f.cameraPos);
    setVec4(skyProg_, "u_zenith", f.zenith);
    setVec4(skyProg_, "u_horizon", f.horizon);
    setVec4(skyProg_, "u_ground", f.ground);
    setVec3(skyProg_, "u_params", Vec3(f.contrast, f.exposure, f.sharpness));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    ++triangles;
    // Opaque groups in litPass() rely on depth writes being on and do not enable them.
    glDepthMask(GL_TRUE);
}

// Draws count particles of p from index first on; the range must lie inside p. Only that slice is
// uploaded, so the buffer starts at the first particle drawn and the attribute offsets from init()
// hold.
void GpuDevice::particles(const std::vector<ParticleInstanceGpu>& p, size_t first, size_t count, const Mat4& view,
                          const Mat4& proj, bool additive) {
    if (!count) return;
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(ParticleInstanceGpu)), p.data() + first, GL_STREAM_DRAW);
    glUseProgram(particleProg_);
    setMat(particleProg_, "u_view", view);
    setMat(particleProg_, "u_proj", proj);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Particles are hidden by solid things in front of them, but do not cut into each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Additive particles only brighten, so their order does not matter; the other mode needs them
    // from back to front to look right.
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(count));
    ++drawCalls;
    // A strip of four corners is two triangles.
    triangles += int(count) * 2;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Draws the list's runs in order over the finished picture, with no depth test, so later runs
// cover earlier ones. w and h are the target size in pixels that the vertex positions refer to.
void GpuDevice::overlay(const DrawList2D& list, int w, int h) {
    if (list.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up properly: 0.5 over 0.5 gives 0.5 + 0.5
    // * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProg_);
    glUniform2f(loc(uiProg_, "u_size"), float(w), float(h));
    glUniform1i(loc(uiProg_, "u_tex"), 0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(Vertex2D)), list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint32_t)), list.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (auto& c : list.commands) {
        if (!c.indexCount) continue;
        if (c.clip) {
            glEnable(GL_SCISSOR_TEST);
            // glScissor counts from the bottom left, as the list does, so no flip is needed. A
            // negative width or height is a GL error, hence the floor of 0, which hides the run.
            glScissor(GLint(c.clipRect.x), GLint(c.clipRect.y), GLsizei(std::max(0.f, c.clipRect.z)), GLsizei(std::max(0.f, c.clipRect.w)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, texture(c.texture.get()));
        // The last argument is a byte offset into the bound index buffer: a firstIndex of 6 is
        // byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
        ++drawCalls;
        triangles += int(c.indexCount / 3);
    }
    // The last run may have left the scissor on, which would crop whatever is drawn next.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Copies the framebuffer bound for reading as RGBA bytes, top row first. It waits until the GPU
// has finished the drawing, so it is slow in a running game.
std::vector<uint8_t> GpuDevice::readPixels(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows start at the bottom; images start at the top.
    std::vector<uint8_t> row(size_t(w) * 4);
    // Swaps rows from both ends towards the middle; with 5 rows, 0 trades with 4 and 1 with 3, and
    // row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = px.data() + size_t(y) * size_t(w) * 4;
        uint8_t* b = px.data() + size_t(h - 1 - y) * size_t(w) * 4;
        std::copy(a, a + row.size(), row.data());
        std::copy(b, b + row.size(), a);
        std::copy(row.data(), row.data() + row.size(), b);
    }
    return px;
}

}  // namespace engine::detail
