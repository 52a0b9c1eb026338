/*
 * Simulates short-lived particles in world space and turns them into per-quad data for drawing.
 * Settings come from the fields or from a preset applied at Awake; playing then spawns a burst at
 * once and a steady stream during updates. Each update emits first, moves the live particles next
 * and removes the expired ones last. Stopping ends emission only, while disabling also discards
 * what is alive.
 */
#include "engine/render/ParticleSystem.h"

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Particles keep their own generator so that effects never shift the
// game's random draws.
std::minstd_rand& rng() {
    // The fixed seed makes each run start the same sequence. All particle systems draw from this
    // one generator, so adding draws in one changes the look of the others.
    static std::minstd_rand g(20240607u);
    return g;
}
// Both ends are included: the result can be exactly 1, which matters when it picks an array index.
float rand01() { return float(rng()() - rng().min()) / float(rng().max() - rng().min()); }
float range(Vec2 r) { return r.x + (r.y - r.x) * rand01(); }
// Draws points in a cube and keeps those inside the unit ball, so directions are spread evenly;
// normalizing every cube point would crowd them toward the corners. Points very near the centre
// are dropped to avoid dividing by almost zero.
Vec3 randomUnit() {
    for (;;) {
        Vec3 v(rand01() * 2 - 1, rand01() * 2 - 1, rand01() * 2 - 1);
        float l = glm::length(v);
        if (l > 0.01f && l <= 1) return v / l;
    }
}
}  // namespace

void ParticleSystem::reflect(Reflector<ParticleSystem>& r) {
    r.field("preset", &ParticleSystem::preset)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("burst", &ParticleSystem::burst)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speed", &ParticleSystem::speed)
        .field("size", &ParticleSystem::size)
        .field("endSize", &ParticleSystem::endSize)
        .field("spin", &ParticleSystem::spin)
        .field("gravity", &ParticleSystem::gravity)
        .field("drag", &ParticleSystem::drag)
        .field("colors", &ParticleSystem::colors)
        .field("endColor", &ParticleSystem::endColor)
        .field("fadeToEndColor", &ParticleSystem::fadeToEndColor)
        .field("shape", &ParticleSystem::shape)
        .field("radius", &ParticleSystem::radius)
        .field("coneAngle", &ParticleSystem::coneAngle)
        .field("additive", &ParticleSystem::additive)
        .field("look", &ParticleSystem::look)
        .field("scale", &ParticleSystem::scale)
        .method("Play", &ParticleSystem::Play)
        .method("Stop", &ParticleSystem::Stop)
        .method("Clear", &ParticleSystem::Clear)
        .method("Emit", &ParticleSystem::Emit);
}

// Overwrites the fields in place, so later changes by hand still take effect. playOnAwake,
// maxParticles and scale are left alone in every case, and coneAngle is set only by the presets
// that emit from a cone.
void ParticleSystem::applyPreset(ParticlePreset p) {
    switch (p) {
        case ParticlePreset::Custom:
            return;
        case ParticlePreset::Confetti:
            loop = false, duration = 0.2f, rateOverTime = 0, burst = 160, lifetime = {2.5f, 4.0f}, speed = {6, 11};
            // Drag against weak gravity makes the pieces flutter down: the fall settles near 9.81
            // * 0.35 / 1.6, about 2.1 m/s.
            size = {0.12f, 0.2f}, endSize = 1, spin = {-540, 540}, gravity = 0.35f, drag = 1.6f;
            colors = {{1, 0.27f, 0.35f}, {1, 0.8f, 0.15f}, {0.2f, 0.8f, 0.4f}, {0.2f, 0.6f, 1}, {0.75f, 0.35f, 1}, {1, 0.55f, 0.15f}};
            endColor = {1, 1, 1, 0}, fadeToEndColor = false, shape = ParticleEmitShape::Cone, radius = 0.3f, coneAngle = 35;
            additive = false, look = ParticleLook::Square;
            break;
        case ParticlePreset::Explosion:
            loop = false, duration = 0.1f, rateOverTime = 0, burst = 40, lifetime = {0.4f, 0.9f}, speed = {3, 8};
            // Negative gravity makes particles rise, here and in the two flame presets.
            size = {0.35f, 0.7f}, endSize = 2.2f, spin = {-90, 90}, gravity = -0.1f, drag = 3;
            colors = {{1, 0.85f, 0.4f}, {1, 0.55f, 0.15f}, {1, 0.35f, 0.1f}};
            endColor = {0.25f, 0.22f, 0.2f, 0}, fadeToEndColor = true, shape = ParticleEmitShape::Sphere, radius = 0.2f;
            additive = false, look = ParticleLook::Soft;
            break;
        case ParticlePreset::Flames:
            // burst is 0 because a looping system repeats its burst every cycle, which would show
            // as a pulse. At 45 per second and 0.35 to 0.7 s of life, about 24 particles are alive
            // at a time.
            loop = true, duration = 1, rateOverTime = 45, burst = 0, lifetime = {0.35f, 0.7f}, speed = {1.5f, 3};
            size = {0.25f, 0.4f}, endSize = 0.3f, spin = {-60, 60}, gravity = -0.4f, drag = 0.5f;
            colors = {{1, 0.75f, 0.25f}, {1, 0.5f, 0.12f}};
            endColor = {0.9f, 0.15f, 0.05f, 0}, fadeToEndColor = true, shape = ParticleEmitShape::Cone, radius = 0.08f;
            coneAngle = 12, additive = true, look = ParticleLook::Soft;
            break;
        case ParticlePreset::Fire:
            loop = true, duration = 1, rateOverTime = 35, burst = 0, lifetime = {0.6f, 1.1f}, speed = {0.4f, 1.1f};
            size = {0.45f, 0.7f}, endSize = 0.25f, spin = {-45, 45}, gravity = -0.25f, drag = 0.3f;
            colors = {{1, 0.7f, 0.2f}, {1, 0.45f, 0.1f}};
            endColor = {0.8f, 0.1f, 0.02f, 0}, fadeToEndColor = true, shape = ParticleEmitShape::Sphere, radius = 0.25f;
            additive = true, look = ParticleLook::Soft;
            break;
        case ParticlePreset::Puff:
            loop = false, duration = 0.1f, rateOverTime = 0, burst = 14, lifetime = {0.35f, 0.6f}, speed = {1.5f, 3.5f};
            size = {0.15f, 0.3f}, endSize = 2, spin = {-90, 90}, gravity = 0, drag = 4;
            colors = {{1, 1, 1, 0.9f}}, endColor = {1, 1, 1, 0}, fadeToEndColor = true;
            shape = ParticleEmitShape::Sphere, radius = 0.1f, additive = false, look = ParticleLook::Soft;
            break;
    }
}

// The preset must be in place before OnEnable() calls Play(), whose burst spawns with the current
// settings. Values set earlier on the fields a preset covers are lost unless it is Custom.
void ParticleSystem::Awake() { applyPreset(preset); }

void ParticleSystem::OnEnable() {
    engine().service<Renderer>().addParticles(this);
    if (playOnAwake) Play();
}

// Clearing the list means that enabling again starts empty instead of resuming old particles.
void ParticleSystem::OnDisable() {
    playing_ = false;
    particles_.clear();
    if (Renderer* r = engine().findService<Renderer>()) r->removeParticles(this);
}

// Restarts the cycle but keeps live particles, so calling it again adds a second burst on top, up
// to maxParticles.
void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0;
    emitDebt_ = 0;
    Emit(burst);
}

void ParticleSystem::Stop() { playing_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }

// Works whether or not the system is playing. Particles beyond maxParticles are dropped, not
// queued, and a zero or negative count does nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) spawn();
}

// Position and velocity are fixed in world space at birth, so a moving emitter leaves its
// particles behind.
void ParticleSystem::spawn() {
    const Transform& t = transform();
    Quat rot = t.rotation();
    Vec3 up = rot * Vec3(0, 1, 0);
    Vec3 offset(0), dir = randomUnit();
    switch (shape) {
        case ParticleEmitShape::Point:
            break;
        case ParticleEmitShape::Sphere:
            // Offset and velocity share one direction, so particles fly outward from the centre.
            offset = dir * radius * scale * rand01();
            break;
        case ParticleEmitShape::Box:
            // The random values span -0.5 to 0.5, so the factor 2 makes radius the half extent of
            // the box.
            offset = rot * Vec3(rand01() - 0.5f, rand01() - 0.5f, rand01() - 0.5f) * radius * scale * 2.f;
            break;
        case ParticleEmitShape::Cone: {
            // The square root evens out the spread over the cone's cross-section; a plain random
            // angle would crowd the axis. A random value of 0.25 already gives half of coneAngle.
            float a = coneAngle * Mathf::Deg2Rad * std::sqrt(rand01()), phi = rand01() * 2 * Mathf::PI;
            Vec3 local(std::sin(a) * std::cos(phi), std::cos(a), std::sin(a) * std::sin(phi));
            dir = rot * local;
            // Uses the same phi as the direction, so a particle starts on the side it leans toward
            // and the paths spread instead of crossing.
            offset = rot * Vec3(std::cos(phi), 0, std::sin(phi)) * radius * scale * rand01();
            break;
        }
    }
    (void)up;
    Particle p;
    p.pos = t.position() + offset;
    p.vel = dir * range(speed) * scale;
    p.age = 0;
    // The floor keeps life above zero, since collect() divides by it.
    p.life = std::max(0.05f, range(lifetime));
    p.size = range(size) * scale;
    p.rot = rand01() * 2 * Mathf::PI;
    p.spinRate = range(spin) * Mathf::Deg2Rad;
    p.flipRate = (rand01() * 2 - 1) * 8;
    // The modulo catches a random value of exactly 1: with 6 colours it gives index 6, which wraps
    // to 0.
    p.color = colors.empty() ? Color::white() : colors[size_t(rand01() * float(colors.size())) % colors.size()];
    particles_.push_back(p);
}

void ParticleSystem::Update() {
    float dt = Time::deltaTime();
    if (playing_) {
        time_ += dt;
        if (rateOverTime > 0) {
            // Carries the fraction over to later frames. At 45 per second and 60 frames per second
            // each frame adds 0.75, so four frames emit 0, 1, 1 and 1; rounding each frame alone
            // would lose or add particles.
            emitDebt_ += rateOverTime * dt;
            int n = int(emitDebt_);
            emitDebt_ -= float(n);
            Emit(n);
        }
        if (time_ >= duration) {
            if (loop) {
                // Keeps the overshoot so cycles do not drift: 1.016 s of a 1 s cycle goes on at
                // 0.016. The minimum avoids a remainder by zero. A frame longer than several
                // cycles still gives one burst.
                time_ = std::fmod(time_, std::max(duration, 1e-3f));
                if (burst > 0) Emit(burst);
            } else {
                playing_ = false;
            }
        }
    }
    // From here on everything runs even when not playing, so particles finish after Stop(). Those
    // emitted above are moved and aged in this same frame.
    const Vec3 g(0, -9.81f * gravity, 0);
    // Exponential damping does not depend on the frame rate: a drag of 4 over 0.25 s leaves 37
    // percent of the speed, however many steps it takes.
    float damp = std::exp(-drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.vel = (p.vel + g * dt) * damp;
        p.pos += p.vel * dt;
        p.rot += p.spinRate * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

// Appends to out without clearing it; the caller decides when it is emptied.
void ParticleSystem::collect(std::vector<Instance>& out) const {
    for (auto& p : particles_) {
        float t = Mathf::Clamp01(p.age / p.life);
        // The multiplier runs from 1 at birth to endSize: with 2.2 it is 1.6 halfway through life.
        float s = p.size * Mathf::LerpUnclamped(1, endSize, t);
        Color c = p.color;
        if (fadeToEndColor) c = Lerp(p.color, endColor, t);
        else c.a = p.color.a * Mathf::Clamp01((1 - t) * 4);  // hold, then fade over the last quarter
        // The cosine swings between -1 and 1 like the visible width of a tumbling square. flipRate
        // differs per particle, so the pieces do not turn in step.
        float flip = look == ParticleLook::Square ? std::cos(p.age * p.flipRate) : 1.f;
        out.push_back({Vec4(p.pos, s), c.vec4(), Vec4(p.rot, flip, look == ParticleLook::Square ? 1.f : 0.f, 0)});
    }
}

}  // namespace engine
