// The character shop: browsing the ring, buying at, under and without the price,
// the not-enough text, ownership across visits, and leaving with the shown hero.
#include <functional>

#include "FrontendFixture.h"
#include "frontend/CharacterSelection.h"

namespace bp::test {
namespace {

// A shop scene opened on a prepared store. The pointer belongs to the scene now open, so a test
// that opens the scene again must look the component up again.
struct Shop {
    FrontendFixture f;
    CharacterSelection* shop = nullptr;

    // The store is filled before the scene opens, so the shop starts with these values. Saving
    // leaves the dirty flag clear, which lets the purchase test tell a saved write from an unsaved
    // one.
    explicit Shop(const std::function<void(Prefs&)>& store = {}) {
        if (store) store(f.prefs());
        f.prefs().save();
        f.open("CharacterSelection");
        shop = f.find<CharacterSelection>();
    }
    // Which heroes stand, by number.
    std::string standing() {
        // Collects the digit of every visible hero: one hero gives "2", two at once would give
        // "12" and none gives an empty string.
        std::string out;
        for (int i = 1; i <= 4; ++i)
            if (f.shown("Hero" + std::to_string(i))) out += std::to_string(i);
        return out;
    }
    // This view and the locked one each check all four objects, so a display that was only half
    // updated matches neither.
    bool ownedView() {
        return !f.shown("Lock") && f.shown("SelectButton") && !f.shown("UnlockButton") && !f.shown("Cost");
    }
    bool lockedView(const std::string& label) {
        return f.shown("Lock") && !f.shown("SelectButton") && f.shown("UnlockButton") && f.shown("Cost") &&
               f.text("Cost") == label;
    }
    // A result of -1 means that the key is absent, which is different from a purse of 0.
    float coins() { return f.prefs().getFloat("currency", -1.f); }
};

TEST(Shop, OpensOnTheFirstHeroAndBrowsesTheRingBothWays) {
    {
        // Browsing back moves the hero onto the spot but keeps its own turn.
        Shop s;
        s.f.call("CharacterSelection", "prevCar");
        Object* hero4 = s.f.obj("Hero4");
        EXPECT_NEAR(glm::distance(hero4->transform().position(), s.f.obj("DisplaySpot")->transform().position()), 0.f,
                    1e-5f);
        EXPECT_NEAR(hero4->transform().eulerAngles().y, 45.f, 1e-3f);
        // From hero 4 the two steps wrap to 1 and then reach 2.
        s.f.call("CharacterSelection", "nextCar");
        s.f.call("CharacterSelection", "nextCar");
        EXPECT_NEAR(s.f.obj("Hero2")->transform().eulerAngles().y, 180.f, 1e-3f) << "forward squares it up";
    }
    Shop s;
    EXPECT_EQ(s.shop->currentCharacter, 1);
    EXPECT_EQ(s.standing(), "1");
    EXPECT_TRUE(s.ownedView());
    // Nothing has been pressed yet in this shop; opening it plays the click by itself.
    EXPECT_TRUE(s.f.obj("Click")->getComponent<AudioSource>()->playing());

    // Once round the ring in each direction, including both wraps, 4 to 1 and 1 to 4. The first
    // hero has no label because it is owned from the start.
    const struct { const char* op; int shown; const char* label; } steps[] = {
        {"nextCar", 2, "$700"}, {"nextCar", 3, "$1500"}, {"nextCar", 4, "$1800"}, {"nextCar", 1, ""},
        {"prevCar", 4, "$1800"}, {"prevCar", 3, "$1500"}, {"prevCar", 2, "$700"}, {"prevCar", 1, ""},
    };
    for (const auto& step : steps) {
        s.f.call("CharacterSelection", step.op);
        EXPECT_EQ(s.shop->currentCharacter, step.shown) << step.op;
        EXPECT_EQ(s.standing(), std::to_string(step.shown));
        EXPECT_TRUE(step.shown == 1 ? s.ownedView() : s.lockedView(step.label)) << step.op << " to " << step.shown;
    }
    // The forward walk lands on 2 once, and passing 2 on the way back must not log this line.
    EXPECT_EQ(s.f.linesSaying("next 2"), 1);
}

// The price is compared with the exact amount, while the text rounds both numbers, halves to the
// even side. With 699.5 coins the purchase is refused, yet the text says 700 owned and 0 needed,
// since 0.5 rounds to 0. With 2.5 coins against 1500 it says 2 and 1498, from 2.5 and 1497.5.
TEST(Shop, PurchasesAtUnderAndWithoutThePrice) {
    struct Case {
        const char* what;
        bool hasCoins;
        float coins;
        int character;
        bool bought;
        // The currency afterwards, where -1 means that a refusal must not create the missing key.
        float left;
        const char* text;  // the not-enough text when refused
    } cases[] = {
        {"exactly the price", true, 700.f, 2, true, 0.f, ""},
        {"one under", true, 699.f, 2, false, 699.f, "You Have: 699\n You Need: 1"},
        {"no currency key", false, 0.f, 2, false, -1.f, "You Have: 0\n You Need: 700"},
        {"half a coin short, rounded up in the text", true, 699.5f, 2, false, 699.5f, "You Have: 700\n You Need: 0"},
        {"650 for the first", true, 650.f, 2, false, 650.f, "You Have: 650\n You Need: 50"},
        {"the last at its price", true, 1800.f, 4, true, 0.f, ""},
        {"the third with change", true, 2000.f, 3, true, 500.f, ""},
        {"halves round to even", true, 2.5f, 3, false, 2.5f, "You Have: 2\n You Need: 1498"},
    };
    // Indexed by hero number, so hero 2 is stored under bus1. Entries 0 and 1 are blank because
    // there is no hero 0 and the first hero is never bought.
    const char* keys[] = {"", "", "bus1", "bus2", "bus3"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the currency key the main menu's default must not be there either.
        Shop s([&](Prefs& p) {
            if (c.hasCoins) p.setFloat("currency", c.coins);
        });
        while (s.shop->currentCharacter != c.character) s.f.call("CharacterSelection", "nextCar");
        s.f.call("CharacterSelection", "unlockCharacter");
        EXPECT_FLOAT_EQ(s.coins(), c.left);
        EXPECT_EQ(s.f.prefs().getInt(keys[c.character], 0), c.bought ? 1 : 0);
        EXPECT_FALSE(s.f.prefs().dirty()) << "a purchase is saved; a refusal writes nothing";
        EXPECT_FALSE(s.f.shown("CompletionPanel"));
        if (c.bought) {
            EXPECT_TRUE(s.ownedView());
            EXPECT_FALSE(s.f.shown("NotEnoughPanel"));
        } else {
            EXPECT_TRUE(s.f.shown("NotEnoughPanel"));
            EXPECT_FALSE(s.f.shown("Lock")) << "the panel hides the lock while it is up";
            EXPECT_EQ(s.f.text("Text"), c.text);
            // Closing the panel has to bring the lock back, as the hero is still not owned.
            s.f.call("CharacterSelection", "toggleNotEnoughPanel", Value(false));
            EXPECT_FALSE(s.f.shown("NotEnoughPanel"));
            EXPECT_TRUE(s.f.shown("Lock"));
        }
    }
}

// One purchase of 700 takes 5000 to 4300, and every later check expects that same amount.
TEST(Shop, OwnershipLastsAcrossVisitsAndIsNeverChargedTwice) {
    Shop s([](Prefs& p) { p.setFloat("currency", 5000.f); });
    s.f.call("CharacterSelection", "nextCar");
    s.f.call("CharacterSelection", "unlockCharacter");
    ASSERT_FLOAT_EQ(s.coins(), 4300.f);
    // Bound straight to buyVehicle, or pressed twice: the owned hero costs nothing more.
    s.f.call("CharacterSelection", "buyVehicle");
    s.f.call("CharacterSelection", "unlockCharacter");
    EXPECT_FLOAT_EQ(s.coins(), 4300.f);
    EXPECT_TRUE(s.ownedView());

    // A new visit builds its view from the store alone, so hero 2 being owned here proves that the
    // purchase was kept.
    s.f.open("CharacterSelection");
    s.shop = s.f.find<CharacterSelection>();
    EXPECT_EQ(s.shop->currentCharacter, 1) << "every visit starts on the first hero";
    s.f.call("CharacterSelection", "nextCar");
    EXPECT_TRUE(s.ownedView());
    s.f.call("CharacterSelection", "nextCar");
    EXPECT_TRUE(s.lockedView("$1500"));

    // The first hero is no purchase at all.
    s.f.call("CharacterSelection", "nextCar");
    s.f.call("CharacterSelection", "nextCar");
    // The walk went from 3 to 4 and round to 1. The check guards the next lines, which mean
    // nothing on another hero.
    ASSERT_EQ(s.shop->currentCharacter, 1);
    s.f.call("CharacterSelection", "unlockCharacter");
    s.f.call("CharacterSelection", "buyVehicle");
    EXPECT_FLOAT_EQ(s.coins(), 4300.f);
    EXPECT_FALSE(s.f.shown("NotEnoughPanel"));
}

TEST(Shop, CompletionPanelAndALockedHeroTakenToLevelSelection) {
    // The store is empty, so hero 2 is locked and cannot be paid for.
    Shop s;
    s.f.call("CharacterSelection", "nextCar");
    s.f.call("CharacterSelection", "toggleCompletionPanel", Value(true));
    EXPECT_TRUE(s.f.shown("CompletionPanel"));
    // This panel hides the lock while it is up, in the same way as the not-enough panel.
    EXPECT_FALSE(s.f.shown("Lock"));
    s.f.call("CharacterSelection", "toggleCompletionPanel", Value(false));
    EXPECT_TRUE(s.f.shown("Lock"));
    s.f.call("CharacterSelection", "toLevelSelection");
    EXPECT_EQ(GameConstants::activeCharacter, 2) << "only the hidden button keeps a locked hero out";
}

}  // namespace
}  // namespace bp::test
