// ParticleSystem: thrust, sparks, explosions and fire made of camera-facing glowing
// points. It simulates on the physics step with the engine's seeded random numbers,
// so it runs the same headless and in a window, and stands still while the game is
// paused. Particles live in world space: a moving emitter leaves a trail. Fields the
// scene sets:
//   preset       "thrust" (a steady jet along the object's forward axis), "sparks" (a
//                burst that falls), "explosion" (a burst that swells into smoke) or
//                "fire" (steady flames rising); any other word is refused at load; "fire"
//   playOnAwake  starts when its object becomes active, true
//   emitting     new particles are born while playing; false holds the emission
//                without stopping the system, true
//   collides     the physics world reports what the particles touch (particle hits
//                naming this object), false
//   scale        size, speed and spread multiplier, 1
//   rate         particles per second of the steady presets; 0 = the preset's own, 0
// Deactivating the object clears its particles; stop() lets the living ones die out.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/core/ParticleSegments.h"

namespace bp {

class Registry;

enum class ParticlePreset { Thrust, Sparks, Explosion, Fire };

template <>
struct EnumNames<ParticlePreset> {
    static constexpr EnumName<ParticlePreset> list[] = {{"thrust", ParticlePreset::Thrust},
                                                        {"sparks", ParticlePreset::Sparks},
                                                        {"explosion", ParticlePreset::Explosion},
                                                        {"fire", ParticlePreset::Fire}};
};

// One particle as drawn: centre, size in metres, linear colour with a blend weight
// (alpha 0 adds light, alpha 1 covers what is behind).
struct ParticleBillboard {
    Vec3 position;
    float size;
    Vec4 color;
};

// How much of a billboard a camera at `eye` draws: all of it from two sizes away,
// none within one size. Nearer, its square faces the eye around it and covers the
// whole screen: a camera pressed up to a flying hero sits in his jets, where a
// hundred such puffs white out the picture and each costs a full screen of fill.
float billboardNearFade(const ParticleBillboard& b, const Vec3& eye);

class ParticleSystem : public Component, public ParticleSegments {
public:
    ParticlePreset preset = ParticlePreset::Fire;
    bool playOnAwake = true;
    bool emitting = true;
    bool collides = false;
    float scale = 1.f;
    float rate = 0.f;

    static void reflect(Registry& r);

    void play();
    void stop();
    void clear();
    // Emits `count` particles at once (sparks on an impact).
    void emit(int count);
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Upper bound on living particles, from the preset.
    int capacity() const;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float life;
        float sizeJitter;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    void appendBillboards(std::vector<ParticleBillboard>& out) const;

    // ParticleSegments
    Object& particleObject() override { return object(); }
    bool collidesNow() const override;
    void appendSegments(std::vector<std::pair<Vec3, Vec3>>& out) const override;
    const std::vector<std::pair<Vec3, Vec3>>& lastSegments() const { return segments_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onFixedUpdate(float dt) override;

private:
    struct Preset;
    static const Preset& presetOf(ParticlePreset preset);
    const Preset& currentPreset() const { return presetOf(preset); }
    void spawn(const Preset& p, int count);
    void step(float dt);

    std::vector<Particle> particles_;
    std::vector<std::pair<Vec3, Vec3>> segments_;
    bool playing_ = false;
    float emitAccumulator_ = 0.f;
    float playTime_ = 0.f;
    bool registeredWithPhysics_ = false;
};

}  // namespace bp
