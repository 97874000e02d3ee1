/*
 * Fills an empty registry with the hero types, looks up each type, field and operation by its
 * string name, and then checks which kind of argument two of the operations take.
 */
#include <gtest/gtest.h>

#include "HeroFixture.h"

namespace bp::test {
namespace {

// Scenes, bindings and scripts reach these by name; a rename breaks them silently.
TEST(HeroTypes, EveryFieldAndOperationIsRegisteredUnderItsGameName) {
    Registry r;
    registerHeroTypes(r);
    struct Case {
        const char* type;
        std::vector<const char*> fields;
        // Empty for IKHandling, so that type is checked by its three fields alone.
        std::vector<const char*> operations;
    };
    const Case cases[] = {
        {"Player",
         {"currentHealth", "isDead", "deathSound", "healthBar", "isSinking", "sinkSpeed"},
         {"Damage", "die", "destroyEnemy", "changeAnimatorBool"}},
        {"LoadPlayer",
         {"isMaterial", "isSkinMesh", "MaterialLayerNumber", "materialToRender", "objectsToRender", "mats"},
         {"loadObject", "loadMaterial"}},
        {"IKHandling", {"IKWeight", "IKTarget", "anim"}, {}},
        {"ThrownShield", {"speed", "spinSpeed", "radius", "hitForce", "ignoreTag", "spinPart"}, {"flying"}},
    };
    for (const Case& c : cases) {
        const TypeInfo* t = r.find(c.type);
        // Ends the test at a missing type, because the lookups below go through this pointer.
        ASSERT_TRUE(t) << c.type;
        // A missing name does not stop the loop, so one run reports them all, for example as
        // Player.sinkSpeed.
        for (const char* f : c.fields) EXPECT_TRUE(t->field(f)) << c.type << "." << f;
        for (const char* o : c.operations) EXPECT_TRUE(t->operation(o)) << c.type << "." << o;
    }
    EXPECT_EQ(r.find("Player")->operation("Damage")->arg, ArgKind::Int);
    EXPECT_EQ(r.find("Player")->operation("changeAnimatorBool")->arg, ArgKind::String);
}

}  // namespace
}  // namespace bp::test
