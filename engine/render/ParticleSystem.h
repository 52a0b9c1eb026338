#pragma once
// Simple CPU particles drawn as camera-facing quads: confetti, explosions,
// flames and fire. World-space simulation; a preset fills every setting
// at Awake (use Custom to set them by hand).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class ParticlePreset { Custom, Confetti, Explosion, Flames, Fire, Puff };
enum class ParticleEmitShape { Point, Sphere, Cone, Box };
enum class ParticleLook { Soft, Square };

class ParticleSystem : public Component {
public:
    ParticlePreset preset = ParticlePreset::Custom;
    bool playOnAwake = true;   // plays when enabled
    bool loop = false;
    float duration = 1;        // seconds of emission per cycle
    float rateOverTime = 0;    // particles per second while emitting
    int burst = 30;            // particles at the start of each cycle
    int maxParticles = 400;
    Vec2 lifetime{1, 2};       // seconds, random in range
    Vec2 speed{2, 5};          // m/s
    Vec2 size{0.1f, 0.2f};     // metres
    float endSize = 1;         // size multiplier at the end of life
    Vec2 spin{-360, 360};      // degrees per second
    float gravity = 1;         // multiple of 9.81 m/s^2 downward
    float drag = 0;            // per second
    std::vector<Color> colors{Color::white()};  // one drawn per particle
    Color endColor{1, 1, 1, 0};  // colour reached at the end of life
    bool fadeToEndColor = true;
    ParticleEmitShape shape = ParticleEmitShape::Sphere;
    float radius = 0.2f;       // emitter radius, metres
    float coneAngle = 25;      // degrees around the object's up
    bool additive = false;
    ParticleLook look = ParticleLook::Soft;
    float scale = 1;           // multiplies sizes, speeds and radius

    static void reflect(Reflector<ParticleSystem>& r);

    void Play();
    void Stop();   // stops emitting; live particles finish
    void Clear();  // removes live particles
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }

    // What the renderer draws: pos.xyz + size, colour, rotation (rad) + flip (-1..1) + look.
    struct Instance {
        Vec4 posSize;
        Vec4 color;
        Vec4 rotFlip;
    };
    void collect(std::vector<Instance>& out) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void applyPreset(ParticlePreset p);

private:
    struct Particle {
        Vec3 pos, vel;
        float age, life, size, rot, spinRate, flipRate;
        Color color;
    };
    void spawn();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0, emitDebt_ = 0;
};

}  // namespace engine

KB_ENUM(engine::ParticlePreset, {engine::ParticlePreset::Custom, "Custom"}, {engine::ParticlePreset::Confetti, "Confetti"},
        {engine::ParticlePreset::Explosion, "Explosion"}, {engine::ParticlePreset::Flames, "Flames"},
        {engine::ParticlePreset::Fire, "Fire"}, {engine::ParticlePreset::Puff, "Puff"});
KB_ENUM(engine::ParticleEmitShape, {engine::ParticleEmitShape::Point, "Point"}, {engine::ParticleEmitShape::Sphere, "Sphere"},
        {engine::ParticleEmitShape::Cone, "Cone"}, {engine::ParticleEmitShape::Box, "Box"});
KB_ENUM(engine::ParticleLook, {engine::ParticleLook::Soft, "Soft"}, {engine::ParticleLook::Square, "Square"});
