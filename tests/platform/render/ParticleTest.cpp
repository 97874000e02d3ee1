// Particle systems headless: the same seed gives the same particles, presets
// behave as their names say, and colliding systems hand their segments to
// whatever tests particle hits.
#include <algorithm>

#include "RenderFixture.h"
#include "platform/core/Object.h"
#include "platform/core/ParticleSegments.h"
#include "platform/render/ParticleSystem.h"

namespace bp::test {
namespace {

// Fields set before the object comes on, as the scene loader does.
ParticleSystem& make(RenderEngine& w, const std::string& name, ParticlePreset preset, bool playOnAwake = true) {
    Object& o = w.scene().createObject(name);
    o.setActive(false);
    auto& p = o.addComponent<ParticleSystem>();
    p.preset = preset;
    p.playOnAwake = playOnAwake;
    o.setActive(true);
    return p;
}

std::vector<Vec3> positions(const ParticleSystem& p) {
    std::vector<Vec3> out;
    for (const auto& q : p.particles()) out.push_back(q.position);
    return out;
}

// Two systems in one scene share the engine's random numbers, so the run below
// also checks that they draw from it in a fixed order.
std::pair<std::vector<Vec3>, std::vector<Vec3>> run(std::uint32_t seed) {
    RenderEngine w(nullptr, seed);
    auto& fire = make(w, "Fire", ParticlePreset::Fire);
    auto& sparks = make(w, "Sparks", ParticlePreset::Sparks, false);
    sparks.transform().setEulerAngles({-30.f, 0.f, 0.f});
    w.frames(20);
    sparks.play();
    w.frames(20);
    sparks.emit(5);
    w.frames(3);
    return {positions(fire), positions(sparks)};
}

TEST(RenderParticles, TheSameSeedReplaysTheSameParticles) {
    const auto a = run(7);
    const auto b = run(7);
    const auto c = run(8);
    ASSERT_FALSE(a.first.empty());
    ASSERT_FALSE(a.second.empty());
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_NE(a.first, c.first);
}

TEST(RenderParticles, PresetsEmitAsTheirNamesSay) {
    RenderEngine w;
    auto& fire = make(w, "Fire", ParticlePreset::Fire);
    auto& thrust = make(w, "Thrust", ParticlePreset::Thrust);
    thrust.transform().setEulerAngles({0.f, 90.f, 0.f});  // forward is +X
    auto& sparks = make(w, "Sparks", ParticlePreset::Sparks);
    auto& boom = make(w, "Boom", ParticlePreset::Explosion);
    EXPECT_EQ(sparks.particleCount(), 40);  // bursts are born by play on awake
    EXPECT_EQ(boom.particleCount(), 60);
    EXPECT_EQ(fire.particleCount(), 0);
    w.frames(60);  // one second: 50 physics steps
    // Steady presets at their rates: fire 40/s, thrust 140/s (living ones counted).
    EXPECT_NEAR(fire.particleCount(), 40, 12);
    EXPECT_GT(thrust.particleCount(), 40);
    Vec3 meanFire{0.f}, meanThrust{0.f};
    for (const auto& q : fire.particles()) meanFire += q.position / float(fire.particleCount());
    for (const auto& q : thrust.particles()) meanThrust += q.position / float(thrust.particleCount());
    EXPECT_GT(meanFire.y, 0.3f) << "flames rise";
    EXPECT_GT(meanThrust.x, 1.f) << "a jet goes along the object's forward axis";
    EXPECT_LT(std::abs(meanThrust.y), 0.3f);
    // Sparks fall and die within a second; a burst then stops by itself.
    EXPECT_EQ(sparks.particleCount(), 0);
    EXPECT_FALSE(sparks.isPlaying());
    EXPECT_TRUE(fire.isPlaying());
    // A preset is one of the four words; a script asking for another changes nothing,
    // and the system reads back as the word it burns.
    const FieldInfo& preset = *boom.type()->field("preset");
    std::string err;
    EXPECT_FALSE(preset.set(boom, Value("confetti"), err));
    EXPECT_EQ(err, "unknown value \"confetti\"; expected one of \"thrust\", \"sparks\", \"explosion\", \"fire\"");
    EXPECT_EQ(boom.preset, ParticlePreset::Explosion);
    EXPECT_EQ(preset.get(boom).asString(), "explosion");
}

TEST(RenderParticles, StopLetsParticlesDieOutAndDeactivationClearsThem) {
    RenderEngine w;
    auto& fire = w.add<ParticleSystem>("Fire");
    fire.scale = 2.f;
    w.frames(60);
    const int living = fire.particleCount();
    ASSERT_GT(living, 10);
    fire.stop();
    w.frames(1);
    EXPECT_LE(fire.particleCount(), living);
    EXPECT_GT(fire.particleCount(), 0);
    w.frames(90);  // longer than the longest life
    EXPECT_EQ(fire.particleCount(), 0);
    fire.play();
    w.frames(30);
    EXPECT_GT(fire.particleCount(), 0);
    // emitting = false holds the emission while the system keeps playing.
    fire.emitting = false;
    w.frames(90);
    EXPECT_EQ(fire.particleCount(), 0);
    EXPECT_TRUE(fire.isPlaying());
    fire.emitting = true;
    w.frames(30);
    EXPECT_GT(fire.particleCount(), 0);
    fire.object().setActive(false);
    EXPECT_EQ(fire.particleCount(), 0);
    fire.emit(10);  // nothing is born on an inactive object
    EXPECT_EQ(fire.particleCount(), 0);
    fire.object().setActive(true);  // plays again on awake
    w.frames(30);
    EXPECT_GT(fire.particleCount(), 0);
}

TEST(RenderParticles, APauseFreezesParticlesAndNoneOutliveTheCapacity) {
    RenderEngine w;
    auto& fire = w.add<ParticleSystem>("Fire");
    fire.rate = 5000.f;  // far more than fits
    w.frames(30);
    EXPECT_EQ(fire.capacity(), 1000);
    EXPECT_EQ(fire.particleCount(), fire.capacity());
    fire.emit(1000);
    EXPECT_EQ(fire.particleCount(), fire.capacity());
    const auto before = positions(fire);
    w.engine->setTimeScale(0.f);
    w.frames(30);
    EXPECT_EQ(positions(fire), before);
}

// Stands in for the physics world: records its sources as the physics side does.
class FakeHitTester : public EngineSystem, public ParticleHitTester {
public:
    std::vector<ParticleSegments*> sources;
    void addParticleSource(ParticleSegments* s) override { sources.push_back(s); }
    void removeParticleSource(ParticleSegments* s) override {
        sources.erase(std::remove(sources.begin(), sources.end(), s), sources.end());
    }
};

TEST(RenderParticles, CollidingSystemsGiveThePhysicsSideTheirLastMoves) {
    RenderEngine w;
    auto hits = std::make_unique<FakeHitTester>();
    FakeHitTester* tester = hits.get();
    w.engine->addSystem(std::move(hits));

    Object& nozzle = w.scene().createObject("Flamethrower");
    nozzle.setTag("Fire");
    auto& fire = nozzle.addComponent<ParticleSystem>();
    fire.preset = ParticlePreset::Thrust;
    ASSERT_EQ(tester->sources.size(), 1u);
    ParticleSegments* source = tester->sources[0];
    EXPECT_EQ(&source->particleObject(), &nozzle);
    EXPECT_FALSE(source->collidesNow());  // not marked as colliding
    fire.collides = true;
    EXPECT_TRUE(source->collidesNow());

    w.frames(6);
    std::vector<std::pair<Vec3, Vec3>> segs;
    source->appendSegments(segs);
    // One segment per particle that moved in the last step, each one step long.
    ASSERT_FALSE(segs.empty());
    EXPECT_LE(segs.size(), static_cast<std::size_t>(fire.particleCount()) + 3);
    for (const auto& [a, b] : segs) {
        EXPECT_GT(b.z, a.z);                       // along the jet
        EXPECT_LT(glm::length(b - a), 9.f * 0.02f + 1e-3f);  // top speed times one step
    }
    nozzle.setActive(false);
    EXPECT_TRUE(tester->sources.empty());
    nozzle.setActive(true);
    EXPECT_EQ(tester->sources.size(), 1u);
    w.scene().destroy(nozzle);
    w.frames(1);
    EXPECT_TRUE(tester->sources.empty());
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// A puff nearer the eye than its own size would wrap it and fill the screen: the
// renderer leaves it out, fades it in over the next size, and draws it whole beyond.
TEST(ParticleBillboards, ThoseWrappingTheEyeAreLeftOutAndFadeInWithDistance) {
    const Vec3 eye(1.f, 2.f, 3.f);
    struct Case {
        float distance;
        float size;
        float fade;
    };
    const Case cases[] = {
        {0.f, 0.2f, 0.f},   {0.05f, 0.2f, 0.f}, {0.2f, 0.2f, 0.f},  {0.3f, 0.2f, 0.5f},
        {0.4f, 0.2f, 1.f},  {5.f, 0.2f, 1.f},   {1.5f, 1.f, 0.5f},  {0.5f, 0.f, 1.f},
    };
    for (const Case& c : cases) {
        const ParticleBillboard b{eye + Vec3(0.f, 0.f, c.distance), c.size, Vec4(1.f)};
        EXPECT_NEAR(billboardNearFade(b, eye), c.fade, 1e-4f) << c.distance << " m off, " << c.size << " m wide";
    }
}

}  // namespace
}  // namespace bp::test
