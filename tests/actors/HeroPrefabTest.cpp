/*
 * Builds the hero prefab on a city block from JSON and checks the result through a running engine,
 * from the parts and references it must carry to how it stands, walks, flies, dies and sinks. A
 * shared scene struct loads the data, runs one frame and keeps pointers to the hero and the city,
 * and each test makes its own, so no scene passes from one test to the next. Structural tests read
 * components straight after that frame. Behavioural ones first let game time pass so the body
 * settles, then feed scripted input or damage, step the engine and compare positions with those
 * taken before.
 */
#include <gtest/gtest.h>

#include <set>

#include "HeroFixture.h"
#include "actors/BasicBehaviour.h"
#include "actors/FlyBehaviour.h"
#include "actors/IKHandling.h"
#include "actors/LoadPlayer.h"
#include "actors/MoveBehaviour.h"
#include "actors/Player.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UiSlider.h"

namespace bp::test {
namespace {

// The two pointers stay null if the build fails, so tests assert the one they need before using
// it. The objects belong to the scene, and the pointers are good only while this struct lives.
struct HeroOnCity : HeroEngine {
    Object* hero = nullptr;
    Object* city = nullptr;

    explicit HeroOnCity(int character = 1) {
        // Set before the build and the first frame, because the looks have to be in place by the
        // time the constructor returns. It is a static that outlives the scene, so each
        // construction writes it again, with 1 as the default.
        GameConstants::activeCharacter = character;
        std::string error;
        // EXPECT rather than ASSERT: a fatal assertion returns from its function, which GoogleTest
        // does not support in a constructor. The run therefore goes on after a failed build.
        EXPECT_TRUE(buildFile(BP_TEST_DATA "/hero/HeroOnCity.json", error)) << error;
        hero = find("Hero");
        city = find("CityBlock");
        frames(1);
    }
    // Paths start below the hero, so "Hips/Spine" and not "Hero/Hips/Spine". The result is null
    // when the hero is missing.
    Object* part(const std::string& below) { return hero ? hero->findPath(below) : nullptr; }
};

// Depth first, a parent ahead of its children. It appends to the list without clearing it, so one
// list can gather several roots in turn.
void collectAll(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (const auto& c : o.children()) collectAll(*c, out);
}

TEST(HeroPrefab, HeroCarriesEveryPartTheGameplayReferences) {
    HeroOnCity s;
    ASSERT_TRUE(s.hero);
    EXPECT_EQ(s.hero->tag(), "Player");
    EXPECT_EQ(s.scene().findWithTag("Player"), s.hero);

    // Body, health and movement sit on the root, where gunfire and the flow look.
    RigidBody* body = s.hero->getComponent<RigidBody>();
    CapsuleCollider* capsule = s.hero->getComponent<CapsuleCollider>();
    Player* player = s.hero->getComponent<Player>();
    // Fatal, because the lines below dereference these three pointers.
    ASSERT_TRUE(body && capsule && player);
    EXPECT_TRUE(body->inWorld());
    EXPECT_FALSE(capsule->isTrigger());
    EXPECT_EQ(player->currentHealth, 3);
    ASSERT_TRUE(player->deathSound);
    EXPECT_EQ(player->deathSound->clip, AudioClipId::Death);
    ASSERT_TRUE(player->healthBar) << "the scene's override reaches inside the prefab";
    EXPECT_EQ(player->healthBar->object().name(), "HeroHealth");
    BasicBehaviour* manager = s.hero->getComponent<BasicBehaviour>();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->playerCamera);
    EXPECT_EQ(manager->playerCamera->name(), "MainCamera");
    EXPECT_TRUE(s.hero->getComponent<MoveBehaviour>());
    FlyBehaviour* fly = s.hero->getComponent<FlyBehaviour>();
    ASSERT_TRUE(fly);

    Animator* anim = s.hero->getComponent<Animator>();
    ASSERT_TRUE(anim);
    EXPECT_TRUE(anim->hasController());
    for (const char* p : {"Speed", "H", "V", "Grounded", "Jump", "Fly", "punch", "throw", "isPatient", "isPatient2", "isDead"})
        EXPECT_TRUE(anim->hasParameter(p)) << p;
    // Walks the enum by value and stops before Hook, so the parts checked are those declared ahead
    // of it. A part added after Hook would not be covered here.
    for (std::size_t i = 0; i < static_cast<std::size_t>(RigPart::Hook); ++i) {
        Object* p = anim->rigPart(static_cast<RigPart>(i));
        ASSERT_TRUE(p) << rigPartName(static_cast<RigPart>(i));
        EXPECT_FALSE(p->isDescendantOf(*s.part("Patient"))) << "the carried patient keeps its own rig";
    }

    // The punching collider rides on the hand, part of the hero's body.
    Object* punch = s.part("Hips/Spine/RightUpperArm/RightLowerArm/RightHand/Punch");
    ASSERT_TRUE(punch);
    EXPECT_EQ(punch->tag(), "punch");
    BoxCollider* fist = punch->getComponent<BoxCollider>();
    ASSERT_TRUE(fist);
    EXPECT_TRUE(fist->isTrigger());
    EXPECT_EQ(fist->attachedRigidBody(), body);

    // The carried shield, the throw point in front of the capsule, the patient.
    Object* shield = s.part("Hips/Spine/LeftUpperArm/LeftLowerArm/Shield");
    ASSERT_TRUE(shield);
    EXPECT_TRUE(shield->activeInHierarchy());
    Object* throwPoint = s.part("ShieldPoint");
    ASSERT_TRUE(throwPoint);
    // Measured along the hero's own forward axis, as the point is his direct child. A capsule
    // radius of 0.35, for example, would need the point more than 0.65 ahead, leaving a thrown
    // shield room to start outside his body.
    EXPECT_GT(throwPoint->transform().localPosition().z, capsule->radius() + 0.3f);
    Object* patient = s.part("Patient");
    ASSERT_TRUE(patient);
    EXPECT_FALSE(patient->activeSelf()) << "shown only once the hero picks someone up";
    IKHandling* ik = patient->getComponent<IKHandling>();
    ASSERT_TRUE(ik);
    EXPECT_EQ(ik->IKTarget.get(), s.part("Hips/Spine/PatientHandTarget"));

    // Four thrust jets, off until the first flight: two alone, two with a patient.
    ASSERT_EQ(fly->thurstEffect.size(), 4u);
    EXPECT_EQ(fly->thurstEffect[0]->name(), "ThrustLeft");
    EXPECT_EQ(fly->thurstEffect[1]->name(), "ThrustRight");
    EXPECT_EQ(fly->thurstEffect[2]->name(), "CarryThrustLeft");
    EXPECT_EQ(fly->thurstEffect[3]->name(), "CarryThrustRight");
    for (const Ref<Object>& jet : fly->thurstEffect) {
        ASSERT_TRUE(jet);
        EXPECT_TRUE(jet->isDescendantOf(*s.hero));
        EXPECT_FALSE(jet->activeSelf());
        ParticleSystem* ps = jet->getComponent<ParticleSystem>();
        ASSERT_TRUE(ps);
        EXPECT_EQ(ps->preset, ParticlePreset::Thrust);
    }
}

TEST(HeroPrefab, EveryMeshAndMaterialOfHeroShieldAndCityIsKnown) {
    HeroOnCity s;
    std::string error;
    // Adds the shield to the scene already holding the hero and the city. No frame is stepped
    // afterwards, so it is examined as built.
    ASSERT_TRUE(s.build(R"({"objects": [{"prefab": "ShieldThrown", "position": [0, 30, 40]}]})", error)) << error;
    MaterialLibrary library;
    ASSERT_TRUE(library.loadDirectory(std::string(BP_ASSET_DIR) + "/materials", error)) << error;

    std::vector<Object*> all;
    for (const auto& root : s.scene().roots()) collectAll(*root, all);
    int renderers = 0;
    std::set<std::string> rootsDrawn;
    for (Object* o : all) {
        MeshRenderer* mr = o->getComponent<MeshRenderer>();
        if (!mr) continue;
        ++renderers;
        // Count is the end marker of the enum, so a valid mesh kind lies below it.
        EXPECT_LT(mr->mesh, PrimitiveKind::Count) << o->name();
        for (const std::string& m : mr->materials) EXPECT_TRUE(library.find(m)) << o->name() << ": " << m;
        Object* r = o;
        while (r->parent()) r = r->parent();
        rootsDrawn.insert(r->name());
        // With character 1 active the renderers name just the first look, so the lists are checked
        // as well to cover the looks not being worn.
        if (LoadPlayer* lp = o->getComponent<LoadPlayer>()) {
            for (const std::string& m : lp->materialToRender) EXPECT_TRUE(library.find(m)) << o->name() << ": " << m;
        }
    }
    // Keeps the loop from passing on an almost empty scene, where it would have little to check.
    EXPECT_GT(renderers, 60);
    // Equality works both ways: it fails if one of the three draws nothing, and also if some other
    // root draws something.
    EXPECT_EQ(rootsDrawn, (std::set<std::string>{"CityBlock", "Hero", "ShieldThrown"}));
    // Unknown meshes, materials, presets or clips would each have said so once.
    for (const std::string& line : s.engine->log().lines()) EXPECT_EQ(line, "Start:character: 1");
}

TEST(HeroPrefab, FourLooksFollowTheChosenCharacter) {
    const char* suits[] = {"HeroSuit", "HeroSuit2", "HeroSuit3", "HeroSuit4"};
    const char* capes[] = {"HeroCape", "HeroCape2", "HeroCape3", "HeroCape4"};
    const char* trims[] = {"HeroTrim", "HeroTrim2", "HeroTrim3", "HeroTrim4"};
    std::set<std::string> torsoLooks;
    for (int character = 1; character <= 4; ++character) {
        SCOPED_TRACE("character " + std::to_string(character));
        // A new scene for each choice, so a look cannot carry over from the previous character.
        HeroOnCity s(character);
        ASSERT_TRUE(s.hero);
        EXPECT_EQ(s.part("Hips/Spine/Shape")->getComponent<MeshRenderer>()->material(0), suits[character - 1]);
        EXPECT_EQ(s.part("Hips/Spine/Cape/Shape")->getComponent<MeshRenderer>()->material(0), capes[character - 1]);
        EXPECT_EQ(s.part("Hips/LeftUpperLeg/LeftLowerLeg/Shape")->getComponent<MeshRenderer>()->material(0),
                  trims[character - 1]);
        // Every dressed part changed with the choice, none stayed in another look.
        std::vector<LoadPlayer*> looks;
        s.hero->getComponentsInChildren(looks, true);
        EXPECT_GT(looks.size(), 10u);
        for (LoadPlayer* lp : looks) {
            // Fatal before the indexing below: characters count from 1 and the list from 0, so
            // character 4 reads entry 3.
            ASSERT_EQ(lp->materialToRender.size(), 4u) << lp->object().name();
            // The layer number says which material slot of the renderer the choice replaces, so
            // that slot is compared and not always slot 0.
            EXPECT_EQ(lp->getComponent<MeshRenderer>()->material(lp->MaterialLayerNumber),
                      lp->materialToRender[static_cast<std::size_t>(character - 1)])
                << lp->object().name();
        }
        torsoLooks.insert(s.part("Hips/Spine/Shape")->getComponent<MeshRenderer>()->material(0));
    }
    EXPECT_EQ(torsoLooks.size(), 4u);
}

TEST(HeroPrefab, HeroStandsUprightOnTheStreet) {
    HeroOnCity s;
    ASSERT_TRUE(s.hero);
    // Two seconds are enough for a fall, a slide or a tilt to show in the checks below.
    s.runUntil(s.now() + 2.0);
    const Vec3 p = s.hero->transform().position();
    EXPECT_NEAR(p.y, 0.f, 0.06f) << "feet on the street's top";
    EXPECT_NEAR(p.x, 0.f, 0.05f);
    EXPECT_NEAR(p.z, -4.f, 0.05f);
    // The y of the up vector is the cosine of the tilt, so 0.999 allows about 2.6 degrees.
    EXPECT_GT(s.hero->transform().up().y, 0.999f);
    EXPECT_TRUE(s.hero->getComponent<Animator>()->getBool("Grounded"));
    EXPECT_FALSE(s.hero->getComponent<Player>()->isDead);
}

// The prefab with the movement framework on the city: the joystick walks him along
// the street, the fly button lifts him with the solo jets on, again lands him.
TEST(HeroPrefab, WalksTheStreetAndTakesOffWithTheSoloJets) {
    HeroOnCity s;
    ASSERT_TRUE(s.hero);
    // Lets him settle first, so the starting position is that of a man already standing.
    s.runUntil(s.now() + 0.5);
    Input& in = s.engine->input();
    const Vec3 before = s.hero->transform().position();
    // The axis holds its value until it is written again, so he walks for 1.5 s. The half second
    // after the zero lets him come to rest before the distance is taken.
    in.setAxis(InputSource::Script, "Vertical", 1.f);
    s.runUntil(s.now() + 1.5);
    in.setAxis(InputSource::Script, "Vertical", 0.f);
    s.runUntil(s.now() + 0.5);
    const Vec3 walked = s.hero->transform().position() - before;
    EXPECT_GT(walked.z, 1.5f) << "forward is the camera's facing, down the street";
    EXPECT_NEAR(s.hero->transform().position().y, 0.f, 0.06f);

    FlyBehaviour* fly = s.hero->getComponent<FlyBehaviour>();
    // One press is a frame with the button down and a frame with it up. Without the release the
    // second press further down would be no new press, and he would stay in flight.
    in.setButton(InputSource::Script, "Fly", true);
    s.frames(1);
    in.setButton(InputSource::Script, "Fly", false);
    s.frames(1);
    EXPECT_TRUE(fly->thurstEffect[0]->activeSelf());
    EXPECT_TRUE(fly->thurstEffect[1]->activeSelf());
    EXPECT_FALSE(fly->thurstEffect[2]->activeSelf());
    EXPECT_FALSE(s.hero->getComponent<RigidBody>()->useGravity);
    EXPECT_TRUE(s.hero->getComponent<Animator>()->getBool("Fly"));

    in.setButton(InputSource::Script, "Fly", true);
    s.frames(1);
    in.setButton(InputSource::Script, "Fly", false);
    s.frames(1);
    EXPECT_FALSE(fly->thurstEffect[0]->activeSelf());
    EXPECT_TRUE(s.hero->getComponent<RigidBody>()->useGravity);
    // Time to drop back from the short flight once gravity is on again.
    s.runUntil(s.now() + 1.0);
    EXPECT_NEAR(s.hero->transform().position().y, 0.f, 0.06f);
}

TEST(HeroPrefab, CityBlockIsStaticWithWalkableGroundAndRoofs) {
    HeroOnCity s;
    ASSERT_TRUE(s.city);
    std::vector<RigidBody*> bodies;
    s.city->getComponentsInChildren(bodies, true);
    // No rigid body anywhere below the city, so its boxes are colliders without one.
    EXPECT_TRUE(bodies.empty()) << "scenery never moves";

    struct Case {
        const char* object;
        bool walkable;
    };
    // Buildings and their roofs are separate boxes: the slab on top can be walked on while the
    // block under it cannot.
    const Case cases[] = {{"Ground", true},        {"Street", true},          {"PavementWest", true},
                          {"PavementEast", true},  {"Rooftop", true},         {"TowerWestRoof", true},
                          {"TowerEastRoof", true}, {"RooftopBuilding", false}, {"TowerWest", false},
                          {"ParapetNorth", false}};
    for (const Case& c : cases) {
        Object* o = s.city->child(c.object);
        ASSERT_TRUE(o) << c.object;
        BoxCollider* box = o->getComponent<BoxCollider>();
        ASSERT_TRUE(box) << c.object;
        EXPECT_EQ(box->walkable(), c.walkable) << c.object;
        EXPECT_FALSE(box->isTrigger()) << c.object;
    }

    // What a hero landing from above meets: the roof slab on the buildings, the
    // pavement beside the street, the street itself.
    struct Drop {
        Vec3 from;
        const char* lands;
        float height;
    };
    // Each ray starts at height 40, above the tallest roof here, and reaches 100 down. The one
    // over TowerWestRoof should travel 40 - 24.2 = 15.8 before it hits. The points keep away from
    // the hero near x 0, z -4, who would otherwise be in the way.
    const Drop drops[] = {{{24.f, 40.f, 6.f}, "Rooftop", 10.2f},
                          {{-7.f, 40.f, -40.f}, "PavementWest", 0.12f},
                          {{0.f, 40.f, 40.f}, "Street", 0.f},
                          {{-24.f, 40.f, 0.f}, "TowerWestRoof", 24.2f}};
    for (const Drop& d : drops) {
        RaycastHit hit;
        // Fatal, since the hit is worth reading only when the ray struck something. The name check
        // fails if the ray reports the building instead of the slab covering it.
        ASSERT_TRUE(s.physics->raycast(d.from, Vec3(0.f, -1.f, 0.f), 100.f, hit)) << d.lands;
        EXPECT_EQ(hit.object->name(), d.lands);
        EXPECT_NEAR(hit.point.y, d.height, 1e-3f) << d.lands;
    }
}

TEST(HeroPrefab, ADeadHeroSinksAtHisSpeedThroughTheStreet) {
    // The physics used to hold a dynamic body up while the code moved it down: a
    // quarter of a metre in the first second instead of 2.5 m.
    HeroOnCity s;
    ASSERT_TRUE(s.hero);
    Player* player = s.hero->getComponent<Player>();
    // An absolute engine time, unlike the waits relative to now elsewhere.
    s.runUntil(1.0);  // standing on the street
    const float standing = s.hero->transform().position().y;
    // Equals the full health of 3, so a single call kills him.
    player->Damage(3);
    const double killedAt = s.now();
    // The checks at 0.02 s before and after the delay pin the start of the sinking to a narrow
    // window.
    s.runUntil(killedAt + Player::kSinkDelaySec - 0.02);
    EXPECT_NEAR(s.hero->transform().position().y, standing, 0.05f) << "lies on the street until the sinking";
    s.runUntil(killedAt + Player::kSinkDelaySec + 0.02);
    ASSERT_TRUE(player->sinking());
    // Taken once he is already sinking, so the exact moment it began does not affect the measured
    // speed. At 2.5 per second, one second must lower him by 2.45 to 2.55.
    const float start = s.hero->transform().position().y;
    const double sinkingFrom = s.now();
    s.runUntil(sinkingFrom + 1.0);
    EXPECT_NEAR(start - s.hero->transform().position().y, player->sinkSpeed * 1.f, 0.05f);
    EXPECT_FALSE(s.hero->getComponent<CapsuleCollider>()->enabled()) << "out of the collision response";
    EXPECT_TRUE(s.hero->getComponent<RigidBody>()->isKinematic);
    // Paused (the failure panel), it stops where it is.
    s.engine->setTimeScale(0.f);
    const float paused = s.hero->transform().position().y;
    // Counted in frames, so the wait ends even though game time is stopped.
    s.frames(30);
    EXPECT_FLOAT_EQ(s.hero->transform().position().y, paused);
}

}  // namespace
}  // namespace bp::test
