// Privacy consent and the cross-promotion links: accepting, the silent next run,
// declining, reopening the question, and the links that open.
#include "FrontendFixture.h"
#include "platform/ui/UiImage.h"

namespace bp::test {
namespace {

// Accepting starts a delay of 1.5 s of game time before the banner is asked for. The press falls
// between frames, so the checks below can count whole 1/60 s frames from it.
TEST(Consent, AcceptingSavesStartsTheAdsWithConsentAndAsksForTheBanner) {
    FrontendFixture f;
    f.open("MainMenu");
    EXPECT_TRUE(f.shown("PrivacyPanel")) << "as the scene shows it on a first run";
    // The flag reads the other way round from its name: false while the question stands open, true
    // once it has been accepted.
    EXPECT_FALSE(GameConstants::policyPanelOn);
    EXPECT_EQ(f.adsLog(), "");
    f.call("PrivacyPolicy", "acceptPolicy");
    EXPECT_FALSE(f.shown("PrivacyPanel"));
    EXPECT_TRUE(GameConstants::policyPanelOn);
    EXPECT_EQ(f.prefs().getInt("privacy"), 1);
    EXPECT_FALSE(f.prefs().dirty());
    EXPECT_EQ(f.adsLog(), "init(true)");
    // Stops one frame short of the delay: 89 frames of 1/60 s give about 1.483 s and no banner
    // yet, and the 90th, run below, reaches 1.5 s.
    f.runFor(1.5 - 1.0 / 60.0);
    EXPECT_EQ(f.adsLog(), "init(true)");
    f.frames(1);
    EXPECT_EQ(f.adsLog(), "init(true) showBanner(0)");
}

TEST(Consent, NextRunIsSilent) {
    FrontendFixture f;
    // Stored before the scene opens, because the start-up that reads it runs within open().
    f.prefs().setInt("privacy", 1);
    f.open("MainMenu");
    EXPECT_FALSE(f.shown("PrivacyPanel"));
    EXPECT_TRUE(GameConstants::policyPanelOn);
    EXPECT_EQ(f.adsLog(), "init(true)");
    f.runFor(1.5);
    EXPECT_EQ(f.adsLog(), "init(true) showBanner(0)");
    // The back key works at once.
    f.input->pressScriptButton("Escape");
    f.frames(3);
    EXPECT_TRUE(f.shown("ExitPanel"));
}

// A refusal still starts the ads, with false for consent, and the banner follows after the same
// delay.
TEST(Consent, DecliningIsNotSavedAndLeavesTheBackKeyOff) {
    FrontendFixture f;
    f.open("MainMenu");
    f.call("PrivacyPolicy", "declinePolicy");
    EXPECT_FALSE(f.shown("PrivacyPanel"));
    EXPECT_FALSE(GameConstants::policyPanelOn);
    // A null from find means the key was never stored, so even a saved zero would fail here.
    EXPECT_EQ(f.prefs().find("privacy"), nullptr);
    f.runFor(1.5);
    EXPECT_EQ(f.adsLog(), "init(false) showBanner(0)");
    // Emptied so that the last log check covers only what the back key causes.
    f.ads->clearLog();
    f.input->pressScriptButton("Escape");
    f.frames(3);
    EXPECT_FALSE(f.shown("ExitPanel"));
    EXPECT_EQ(f.adsLog(), "");
    // The next visit asks again.
    f.open("MainMenu");
    EXPECT_TRUE(f.shown("PrivacyPanel"));
}

TEST(Consent, ReopenedQuestionHoldsTheBackKeyUntilClosed) {
    FrontendFixture f;
    f.prefs().setInt("privacy", 1);
    f.open("MainMenu");
    // The saved consent stays at 1, yet the flag drops while the panel is up; closing it without a
    // new answer raises the flag again.
    f.call("PrivacyPolicy", "togglePrivacyPanel", Value(true));
    EXPECT_TRUE(f.shown("PrivacyPanel"));
    EXPECT_FALSE(GameConstants::policyPanelOn);
    f.input->pressScriptButton("Escape");
    f.frames(3);
    EXPECT_FALSE(f.shown("ExitPanel"));
    f.call("PrivacyPolicy", "togglePrivacyPanel", Value(false));
    EXPECT_TRUE(GameConstants::policyPanelOn);
    f.input->pressScriptButton("Escape");
    f.frames(3);
    EXPECT_TRUE(f.shown("ExitPanel"));
}

TEST(Consent, ThirdUnansweredVisitPutsTheQuestionAgain) {
    FrontendFixture f;
    // Set after the fixture, whose constructor resets these statics, and before open(), whose
    // start-up reads them. Putting the question sets the count back to 0.
    GameConstants::privacyCount = 3;
    GameConstants::policyPanelOn = true;
    f.open("MainMenu");
    EXPECT_TRUE(f.shown("PrivacyPanel"));
    EXPECT_FALSE(GameConstants::policyPanelOn);
    EXPECT_EQ(GameConstants::privacyCount, 0);
}

TEST(Consent, PolicyPageOpensThroughTheLinkRule) {
    FrontendFixture f;
    f.open("MainMenu");
    f.call("PrivacyPolicy", "visitWebsite");
    EXPECT_EQ(f.engine->links().last(), "https://example.org/privacy");
    Links links;
    bool opened = false;
    // The assignment also makes the opener report success, so a false from open() together with an
    // untouched flag shows that the address was refused before the opener ran.
    links.setOpener([&](const std::string&, std::string&) { return opened = true; });
    EXPECT_FALSE(links.open("file:///etc/passwd"));
    EXPECT_FALSE(links.open("https://example.org/a b"));
    EXPECT_FALSE(opened);
}

TEST(Marketing, IconsOnTheButtonsAndLinksForPromotionsOneToThree) {
    FrontendFixture f;
    f.open("MainMenu");
    for (const char* line : {"asdf", "0", "1"}) EXPECT_TRUE(f.log().contains(line)) << line;
    EXPECT_FALSE(f.log().contains("2")) << "one line per icon";
    UiImage* promo1 = f.obj("Promo1")->getComponent<UiImage>();
    UiImage* promo2 = f.obj("Promo2")->getComponent<UiImage>();
    UiImage* promo3 = f.obj("Promo3")->getComponent<UiImage>();
    EXPECT_EQ(promo1->sprite, UiSprite::Circle);
    EXPECT_EQ(promo1->color, Color(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(promo2->sprite, UiSprite::Rounded);
    EXPECT_FLOAT_EQ(promo2->cornerRadius, 30.f);
    EXPECT_EQ(promo3->sprite, UiSprite::Rect) << "a button without an icon keeps its look";

    // A null link marks a value with no promotion; 0 and 4 lie just outside the range 1 to 3.
    const struct { int val; const char* opens; } cases[] = {
        {1, "https://play.google.com/store/apps/details?id=com.example.one"},
        {2, "https://play.google.com/store/apps/details?id=com.example.two"},
        {3, "https://play.google.com/store/apps/details?id=com.example.three"},
        {0, nullptr},
        {4, nullptr},
        {-1, nullptr},
    };
    // A new engine for each value, so that last() cannot still hold the link of an earlier case.
    for (const auto& c : cases) {
        FrontendFixture g;
        g.open("MainMenu");
        g.log().clear();
        g.call("Marketing", "marketingLink", Value(c.val));
        if (c.opens) {
            EXPECT_EQ(g.engine->links().last(), std::string(c.opens));
            EXPECT_FALSE(g.log().contains("MarketingLink Default"));
        } else {
            EXPECT_FALSE(g.engine->links().last().has_value()) << c.val;
            EXPECT_TRUE(g.log().contains("MarketingLink Default")) << c.val;
        }
    }
}

}  // namespace
}  // namespace bp::test
