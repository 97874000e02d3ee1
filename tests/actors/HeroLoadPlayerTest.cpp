/*
 * Checks how LoadPlayer applies the chosen character once, when it starts, in its two modes:
 * showing one model out of a list, or replacing one material slot of a renderer. Two fixtures
 * store the choice in GameConstants, build the objects with the component configured, and run one
 * frame so that the start happens. The tests then compare the whole list of active flags or
 * materials, which also catches changes to entries that should have been left alone. Choices
 * outside the lists are covered for both modes.
 */
#include <gtest/gtest.h>

#include "HeroFixture.h"
#include "actors/LoadPlayer.h"
#include "platform/render/MeshRenderer.h"

namespace bp::test {
namespace {

// Models are children of the object that carries the loader, and the order of the list ties them
// to characters.
struct ModelChoice : HeroEngine {
    std::vector<Object*> models;
    LoadPlayer* loader = nullptr;

    // Three models with the given active flags, chosen among when the loader starts.
    ModelChoice(int character, std::vector<bool> activeBefore) {
        // Has to be set before the first frame, because the loader reads the choice as it starts
        // and ignores later changes.
        GameConstants::activeCharacter = character;
        Object& hero = scene().createObject("Hero");
        for (std::size_t i = 0; i < activeBefore.size(); ++i) {
            Object& m = scene().createObject("Model" + std::to_string(i + 1), &hero);
            m.setActive(activeBefore[i]);
            models.push_back(&m);
        }
        loader = &hero.addComponent<LoadPlayer>();
        // Characters count from 1 and the list from 0, so character 2 shows models[1].
        for (Object* m : models) loader->objectsToRender.push_back(m);
        frames(1);
    }
    // Reads each model's own flag, so the state of the parent plays no part in the result.
    std::vector<bool> shown() const {
        std::vector<bool> v;
        for (Object* m : models) v.push_back(m->activeSelf());
        return v;
    }
};

TEST(HeroLoadPlayer, ShowsOnlyTheChosenModelWhateverWasActiveBefore) {
    struct Case {
        int character;
        std::vector<bool> before;
        std::vector<bool> after;
    };
    // The starting flags differ on purpose: the chosen model may begin hidden, the others may
    // begin shown, and all may begin alike. For character 2, {true, false, true} has to flip in
    // all three places.
    const Case cases[] = {
        {2, {true, false, true}, {false, true, false}},
        {1, {false, true, true}, {true, false, false}},
        {3, {true, true, true}, {false, false, true}},
        {2, {false, false, false}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.character));
        ModelChoice s(c.character, c.before);
        EXPECT_EQ(s.shown(), c.after);
        EXPECT_TRUE(s.engine->log().contains("Start:character: " + std::to_string(c.character)));
    }
}

TEST(HeroLoadPlayer, ACharacterWithoutAModelHidesThemAllAndSaysSo) {
    ModelChoice s(4, {true, true, true});
    EXPECT_EQ(s.shown(), (std::vector<bool>{false, false, false}));
    bool warned = false;
    // Looks for part of a line, so the wording around the message is free to change.
    for (const std::string& l : s.engine->log().lines()) warned = warned || l.find("no model for character 4") != std::string::npos;
    EXPECT_TRUE(warned);
}

struct MaterialChoice : HeroEngine {
    MeshRenderer* renderer = nullptr;
    LoadPlayer* loader = nullptr;

    MaterialChoice(int character, int slot) {
        GameConstants::activeCharacter = character;
        Object& body = scene().createObject("Body");
        // Kept inactive while it is put together, so the loader finds its mode, slot and material
        // list filled in when it starts.
        body.setActive(false);
        renderer = &body.addComponent<MeshRenderer>();
        renderer->materials = {"Cloth", "Leather", "Metal"};
        loader = &body.addComponent<LoadPlayer>();
        loader->isMaterial = true;
        loader->MaterialLayerNumber = slot;
        loader->materialToRender = {"HeroSuit", "HeroSuit2", "HeroSuit3", "HeroSuit4"};
        body.setActive(true);
        frames(1);
    }
};

TEST(HeroLoadPlayer, MaterialModeReplacesOnlyTheChosenSlot) {
    struct Case {
        int character;
        int slot;
        std::vector<std::string> after;
    };
    // Character picks the new material and slot picks the place: character 2 with slot 1 puts
    // HeroSuit2, entry 1 of the list, where Leather was.
    const Case cases[] = {
        {2, 1, {"Cloth", "HeroSuit2", "Metal"}},
        {1, 0, {"HeroSuit", "Leather", "Metal"}},
        {4, 2, {"Cloth", "Leather", "HeroSuit4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.character) + " slot " + std::to_string(c.slot));
        MaterialChoice s(c.character, c.slot);
        EXPECT_EQ(s.renderer->materials, c.after);
        // The loader's own list has to agree with what the renderer ended up with.
        EXPECT_EQ(s.loader->workingMaterials(), c.after);
    }
}

TEST(HeroLoadPlayer, MaterialModeOutsideTheArraysChangesNothing) {
    // Each pair steps just outside one range: character 5 is past the four materials and 0 is
    // before the first, slot 3 is past the three slots and -1 is before the first.
    for (auto [character, slot] : {std::pair{5, 0}, std::pair{0, 0}, std::pair{2, 3}, std::pair{2, -1}}) {
        MaterialChoice s(character, slot);
        EXPECT_EQ(s.renderer->materials, (std::vector<std::string>{"Cloth", "Leather", "Metal"}));
    }
}

TEST(HeroLoadPlayer, ActsOnceAtStartNotWhenTheChoiceChangesLater) {
    MaterialChoice s(2, 0);
    GameConstants::activeCharacter = 3;
    s.frames(5);
    EXPECT_EQ(s.renderer->material(0), "HeroSuit2");
}

}  // namespace
}  // namespace bp::test
