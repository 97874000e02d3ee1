// Sections: presets | registration and switching | simulation | drawing and hits.
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/render/RenderSystem.h"

namespace bp {

// --- presets ------------------------------------------------------------------------

// One look, in metres, seconds and linear colour at scale 1. The colours ramp from
// birth to death; a cover of 0 adds light (flames, sparks), 1 hides what is behind
// (smoke).
struct ParticleSystem::Preset {
    ParticlePreset id;
    float ratePerSec;       // steady emission; 0 for the bursts
    int burst;              // particles born by play()
    int capacity;           // living particles at most
    float lifeMin, lifeMax;
    float speedMin, speedMax;
    float spread;           // 0 = straight along the axis, 1 = every direction
    bool upAxis;            // emits along world up rather than the object's forward
    float gravity;          // metres per second squared along world up (negative falls)
    float drag;             // share of velocity lost per second
    float sizeStart, sizeEnd;
    Vec3 colorStart, colorEnd;
    float coverStart, coverEnd;
};

const ParticleSystem::Preset& ParticleSystem::presetOf(ParticlePreset preset) {
    // Capacities: a steady preset holds rate x longest life with a little room; the
    // bursts hold two bursts, so a second play() while the first still burns shows.
    using P = ParticlePreset;
    static const Preset kPresets[] = {
        // id           rate   burst cap  life          speed        spread up     grav    drag  size          colour start         colour end             cover
        {P::Thrust,    140.f, 0,    80,  0.25f, 0.45f, 6.f,  9.f,  0.08f, false, 0.f,    0.5f, 0.35f, 0.08f, {2.2f, 2.6f, 4.f}, {1.2f, 0.35f, 0.05f},  0.f, 0.f},
        {P::Sparks,    0.f,   40,   80,  0.4f,  0.9f,  4.f,  9.f,  0.9f,  false, -9.81f, 0.2f, 0.08f, 0.04f, {4.f, 2.8f, 0.9f}, {1.5f, 0.4f, 0.05f},   0.f, 0.f},
        {P::Explosion, 0.f,   60,   120, 0.6f,  1.6f,  2.f,  7.f,  1.f,   false, 1.f,    1.8f, 0.6f,  3.f,   {3.5f, 1.4f, 0.3f}, {0.08f, 0.07f, 0.06f}, 0.f, 0.85f},
        {P::Fire,      40.f,  0,    64,  0.6f,  1.2f,  1.f,  2.5f, 0.3f,  true,  2.f,    0.6f, 0.7f,  0.15f, {2.f, 0.75f, 0.15f}, {0.7f, 0.1f, 0.02f}, 0.f, 0.f},
    };
    for (const Preset& p : kPresets)
        if (p.id == preset) return p;
    return kPresets[3];  // fire, the documented default
}

int ParticleSystem::capacity() const {
    // A scene asking for a huge rate gets a dense effect, not a frame-rate collapse.
    constexpr int kMaxParticles = 1000;
    const Preset& p = currentPreset();
    if (rate > 0.f && p.ratePerSec > 0.f && std::isfinite(rate))
        return std::clamp(static_cast<int>(std::ceil(std::min(rate, 1e6f) * p.lifeMax * 1.2f)) + 1, p.capacity, kMaxParticles);
    return p.capacity;
}

// --- registration and switching -------------------------------------------------------

void ParticleSystem::reflect(Registry& r) {
    r.add<ParticleSystem>("ParticleSystem")
        .field("preset", &ParticleSystem::preset)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("emitting", &ParticleSystem::emitting)
        .field("collides", &ParticleSystem::collides)
        .field("scale", &ParticleSystem::scale)
        .field("rate", &ParticleSystem::rate)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("clear", &ParticleSystem::clear)
        .op("emit", &ParticleSystem::emit)
        .op("isPlaying", &ParticleSystem::isPlaying)
        .op("particleCount", &ParticleSystem::particleCount);
}

void ParticleSystem::onEnable() {
    // Room for the whole preset now, so emission never grows the arrays mid-game.
    const auto cap = static_cast<std::size_t>(capacity());
    particles_.reserve(cap);
    segments_.reserve(cap);
    if (auto* rs = engine().system<RenderSystem>()) rs->add(*this);
    if (auto* hits = engine().system<ParticleHitTester>()) {
        hits->addParticleSource(this);
        registeredWithPhysics_ = true;
    }
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->remove(*this);
    if (registeredWithPhysics_) {
        if (auto* hits = engine().system<ParticleHitTester>()) hits->removeParticleSource(this);
        registeredWithPhysics_ = false;
    }
    playing_ = false;
    clear();
}

void ParticleSystem::play() {
    const Preset& p = currentPreset();
    playing_ = true;
    playTime_ = 0.f;
    emitAccumulator_ = 0.f;
    if (p.burst > 0 && isActiveAndEnabled()) spawn(p, p.burst);
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() {
    particles_.clear();
    segments_.clear();
    emitAccumulator_ = 0.f;
}

void ParticleSystem::emit(int count) {
    if (count <= 0 || !isActiveAndEnabled()) return;
    spawn(currentPreset(), count);
}

// --- simulation -------------------------------------------------------------------

void ParticleSystem::spawn(const Preset& p, int count) {
    const int cap = capacity();
    const int room = cap - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    // Only when the preset or rate changed since the system came on.
    if (particles_.capacity() < static_cast<std::size_t>(cap)) {
        particles_.reserve(static_cast<std::size_t>(cap));
        segments_.reserve(static_cast<std::size_t>(cap));
    }
    Random& rnd = engine().random();
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Vec3 axis = p.upAxis ? kUp : glm::normalize(t.forward());
    // Two unit vectors across the axis, to tilt each particle off it.
    const Vec3 helper = std::abs(axis.y) > 0.9f ? kForward : kUp;
    const Vec3 side = glm::normalize(glm::cross(helper, axis));
    const Vec3 across = glm::cross(axis, side);
    const float s = std::max(0.f, scale);
    for (int i = 0; i < count; ++i) {
        // A direction in the cone round the axis: spread 1 reaches the whole sphere.
        const float cosMax = 1.f - 2.f * std::clamp(p.spread, 0.f, 1.f);
        const float cosT = rnd.range(cosMax, 1.f);
        const float sinT = std::sqrt(std::max(0.f, 1.f - cosT * cosT));
        const float phi = rnd.range(0.f, 6.2831853f);
        const Vec3 dir = axis * cosT + (side * std::cos(phi) + across * std::sin(phi)) * sinT;
        Particle q;
        q.position = origin + dir * (0.05f * s);
        q.velocity = dir * (rnd.range(p.speedMin, p.speedMax) * s);
        q.age = 0.f;
        q.life = rnd.range(p.lifeMin, p.lifeMax);
        q.sizeJitter = rnd.range(0.75f, 1.25f);
        particles_.push_back(q);
    }
}

void ParticleSystem::onFixedUpdate(float dt) { step(dt); }

void ParticleSystem::step(float dt) {
    segments_.clear();
    const Preset& p = currentPreset();
    const float s = std::max(0.f, scale);
    const float keep = std::max(0.f, 1.f - p.drag * dt);
    const Vec3 pull = kUp * (p.gravity * s * dt);
    // Ageing and moving; the dead are swapped out, so the array never reallocates.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& q = particles_[i];
        q.age += dt;
        if (q.age >= q.life) {
            q = particles_.back();
            particles_.pop_back();
            continue;
        }
        const Vec3 from = q.position;
        q.velocity = q.velocity * keep + pull;
        q.position += q.velocity * dt;
        segments_.emplace_back(from, q.position);
        ++i;
    }
    if (!playing_) return;
    playTime_ += dt;
    const float perSec = rate > 0.f ? rate : p.ratePerSec;
    if (emitting && perSec > 0.f) {
        emitAccumulator_ += perSec * dt;
        // More than a full system's worth in one frame cannot be spawned anyway, and a
        // scene's huge (or infinite) rate must not overflow the count.
        const float most = static_cast<float>(capacity());
        if (!(emitAccumulator_ < most)) emitAccumulator_ = most;
        const int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        if (n > 0) spawn(p, n);
    }
    // A burst is over once its last particle died; it then stops by itself.
    if (p.ratePerSec <= 0.f && rate <= 0.f && particles_.empty()) playing_ = false;
}

// --- drawing and hits ---------------------------------------------------------------

void ParticleSystem::appendBillboards(std::vector<ParticleBillboard>& out) const {
    const Preset& p = currentPreset();
    const float s = std::max(0.f, scale);
    for (const Particle& q : particles_) {
        const float k = q.life > 0.f ? std::clamp(q.age / q.life, 0.f, 1.f) : 1.f;
        const Vec3 c = p.colorStart + (p.colorEnd - p.colorStart) * k;
        const float cover = p.coverStart + (p.coverEnd - p.coverStart) * k;
        // Fades in over the first tenth of a life and out over the last third.
        const float in = std::min(1.f, k * 10.f);
        const float outFade = std::min(1.f, (1.f - k) * 3.f);
        const float w = in * outFade;
        const float size = (p.sizeStart + (p.sizeEnd - p.sizeStart) * k) * s * q.sizeJitter;
        // Premultiplied: glowing colour where nothing covers, smoke colour where it does.
        out.push_back({q.position, size, Vec4(c * w, cover * w)});
    }
}

float billboardNearFade(const ParticleBillboard& b, const Vec3& eye) {
    const float size = std::max(b.size, 1e-4f);
    return std::clamp((glm::length(b.position - eye) - size) / size, 0.f, 1.f);
}

bool ParticleSystem::collidesNow() const { return collides && isActiveAndEnabled(); }

void ParticleSystem::appendSegments(std::vector<std::pair<Vec3, Vec3>>& out) const {
    out.insert(out.end(), segments_.begin(), segments_.end());
}

}  // namespace bp
