// What a hit shows and sounds like: the struck body flashes and gets its colours
// back, the landed punch and the other hits have their sounds, the view shakes, the
// hurt hero sees the screen flash red; a body already down, and fire, give none. The
// enemy's bar keeps what a hit took in a trail that drains after it, and the HUD
// counts the level's fighters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "actors/EnemyTally.h"
#include "actors/FacingHealthBar.h"
#include "actors/HitFeedback.h"
#include "camera/CameraShake.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiImage.h"

namespace bp::test {
namespace {

struct FeedbackRange : EnemyRange {
    CameraShake* shake = nullptr;

    FeedbackRange() {
        // The hero is in a punch whenever a test's fist comes in.
        GameConstants::isAttacking = true;
        Object& cam = scene().createObject("MainCamera");
        cam.transform().setPosition(Vec3(0.f, 1.6f, 16.f));
        shake = &cam.addComponent<CameraShake>();
    }
    // Two coloured parts, a sound for punches and one for the rest.
    HitFeedback& feedback(Object& who) {
        Object& body = scene().createObject("Body", &who);
        for (const char* part : {"Torso", "Head"}) {
            MeshRenderer& r = scene().createObject(part, &body).addComponent<MeshRenderer>();
            r.setMaterials({std::string(part) + "Colour", "Decal"});
        }
        HitFeedback& fb = who.addComponent<HitFeedback>();
        fb.body = &body;
        AudioSource& punch = scene().createObject("PunchSound", &who).addComponent<AudioSource>();
        punch.clip = AudioClipId::Punch;
        AudioSource& hit = scene().createObject("HitSound", &who).addComponent<AudioSource>();
        hit.clip = AudioClipId::Hit;
        fb.punchSound = &punch;
        fb.hitSound = &hit;
        return fb;
    }
    static std::string look(Object& who) {
        std::string s;
        for (const char* part : {"Torso", "Head"}) {
            MeshRenderer* r = who.findPath(std::string("Body/") + part)->getComponent<MeshRenderer>();
            s += r->material(0) + "+" + r->material(1) + " ";
        }
        return s;
    }
};

constexpr const char* kOwnLook = "TorsoColour+Decal HeadColour+Decal ";
constexpr const char* kFlashLook = "HitFlash+Decal HitFlash+Decal ";

TEST(HitFeedback, AStruckFighterFlashesSoundsAndShakesTheViewThenLooksItselfAgain) {
    FeedbackRange r;
    EnemyAI& ai = r.pursuer("Gangster", Vec3(0.f, 0.f, 24.f), 180.f, 100, false);
    HitFeedback& fb = r.feedback(ai.object());
    r.frames(1);
    ASSERT_EQ(FeedbackRange::look(ai.object()), kOwnLook);

    r.hitWith(ai.object(), "shield");
    EXPECT_EQ(ai.currentHealth, 66) << "the damage is the hit rule's own";
    EXPECT_EQ(FeedbackRange::look(ai.object()), kFlashLook);
    EXPECT_TRUE(fb.hitSound->playing());
    EXPECT_FALSE(fb.punchSound->playing());
    EXPECT_TRUE(r.shake->shaking());
    // A second hit within the flash: the colours come back as they were before the first.
    r.runUntil(r.now() + 0.06);
    r.hitWith(ai.object(), "punch");
    EXPECT_TRUE(fb.punchSound->playing());
    r.runUntil(r.now() + fb.flashSec * 0.5);
    EXPECT_EQ(FeedbackRange::look(ai.object()), kFlashLook);
    r.runUntil(r.now() + fb.flashSec);
    EXPECT_EQ(FeedbackRange::look(ai.object()), kOwnLook);
    EXPECT_FALSE(fb.flashing());
}

TEST(HitFeedback, NoneForABodyAlreadyDownNorForFire) {
    FeedbackRange r;
    EnemyAI& ai = r.pursuer("Gangster", Vec3(0.f, 0.f, 24.f), 180.f, 30, false);
    HitFeedback& fb = r.feedback(ai.object());
    r.frames(1);
    r.hitWith(ai.object(), "fire");
    EXPECT_EQ(ai.currentHealth, 28);
    EXPECT_FALSE(fb.flashing());
    r.hitWith(ai.object(), "shield");  // the killing hit still shows
    ASSERT_TRUE(ai.isDead);
    EXPECT_TRUE(fb.flashing());
    r.runUntil(r.now() + 1.0);
    fb.hitSound->stop();
    r.hitWith(ai.object(), "shield");
    EXPECT_FALSE(fb.flashing());
    EXPECT_FALSE(fb.hitSound->playing());
}

TEST(HitFeedback, AGunmanStruckShowsItToo) {
    FeedbackRange r;
    Gunman g = r.gunman("Gunman", Vec3(0.f, 0.f, 26.f), 180.f, 100);
    HitFeedback& fb = r.feedback(*g.root);
    r.frames(1);
    r.hitWith(*g.root, "punch");
    EXPECT_EQ(g.ai->currentHealth, 60);
    EXPECT_TRUE(fb.flashing());
    EXPECT_TRUE(fb.punchSound->playing());
}

TEST(HitFeedback, TheHurtHeroFlashesAndTheScreenGoesRedAndClears) {
    FeedbackRange r;
    r.heroPlayer->currentHealth = 10;
    HitFeedback& fb = r.feedback(*r.hero);
    UiImage& wash = r.scene().createObject("HurtFlash").addComponent<UiImage>();
    wash.color = Color(0.85f, 0.05f, 0.05f, 0.f);
    fb.screenFlash = &wash;
    r.frames(1);
    r.heroPlayer->Damage(1);
    r.frames(1);
    EXPECT_EQ(FeedbackRange::look(*r.hero), kFlashLook);
    EXPECT_NEAR(wash.color.a, fb.screenAlpha, 0.02f);
    EXPECT_TRUE(r.shake->shaking());
    r.runUntil(r.now() + fb.screenSec * 0.5);
    EXPECT_GT(wash.color.a, 0.02f);
    EXPECT_LT(wash.color.a, fb.screenAlpha);
    r.runUntil(r.now() + fb.screenSec);
    EXPECT_EQ(wash.color.a, 0.f);
    EXPECT_EQ(FeedbackRange::look(*r.hero), kOwnLook);
    EXPECT_EQ(r.heroPlayer->currentHealth, 9);
}

// The bar over an enemy's head: the fill drops at the hit, the trail holds what it
// took for a moment and then drains down to the fill.
TEST(EnemyHealthBar, ATrailHoldsWhatAHitTookThenDrainsToTheFill) {
    FeedbackRange r;
    EnemyAI& ai = r.pursuer("Gangster", Vec3(0.f, 0.f, 24.f), 180.f, 40, false);
    Object& barObj = ai.healthBar->object();
    FacingHealthBar& bar = barObj.addComponent<FacingHealthBar>();
    Object& fill = r.scene().createObject("Fill", &barObj);
    Object& trail = r.scene().createObject("Trail", &barObj);
    bar.fill = &fill;
    bar.trail = &trail;
    r.frames(2);
    EXPECT_NEAR(trail.transform().localScale().x, bar.width, 1e-4f);
    r.hitWith(ai.object(), "punch");  // 20 of 40
    r.frames(1);
    EXPECT_NEAR(fill.transform().localScale().x, 0.5f * bar.width, 1e-4f);
    EXPECT_NEAR(bar.trailFraction(), 1.f, 1e-4f);
    r.runUntil(r.now() + bar.trailHoldSec * 0.8);
    EXPECT_NEAR(bar.trailFraction(), 1.f, 1e-4f) << "held";
    r.runUntil(r.now() + bar.trailHoldSec * 0.2 + 0.25);
    EXPECT_LT(bar.trailFraction(), 0.9f);
    EXPECT_GT(bar.trailFraction(), 0.5f);
    r.runUntil(r.now() + 1.0);
    EXPECT_NEAR(bar.trailFraction(), 0.5f, 1e-4f);
    EXPECT_NEAR(trail.transform().localScale().x, 0.5f * bar.width, 1e-4f);
    // Anchored at the left: the trail ends where the fill ends.
    EXPECT_NEAR(trail.transform().localPosition().x, fill.transform().localPosition().x, 1e-4f);
}

// The HUD's fighters: a pip each, lit while up, dimmed once down, hidden with the
// label where the level has none; one the level brings in later is counted too.
TEST(EnemyTally, APipAFighterDimmedAsEachFalls) {
    FeedbackRange r;
    Object& hud = r.scene().createObject("Enemies");
    hud.setActive(false);  // on with the HUD, after the opening
    EnemyTally& tally = hud.addComponent<EnemyTally>();
    Object& label = r.scene().createObject("Label");
    label.setActive(false);
    tally.label = &label;
    std::vector<UiImage*> pips;
    for (int i = 0; i < 4; ++i) {
        Object& p = r.scene().createObject("Pip" + std::to_string(i), &hud);
        pips.push_back(&p.addComponent<UiImage>());
        tally.pips.emplace_back(&p);
    }
    EnemyAI& a = r.pursuer("A", Vec3(-3.f, 0.f, 30.f), 180.f, 20, false);
    Gunman b = r.gunman("B", Vec3(3.f, 0.f, 30.f), 180.f, 40);
    Object& late = r.pursuer("Late", Vec3(0.f, 0.f, 34.f), 180.f, 20, false).object();
    late.setActive(false);
    r.frames(1);
    hud.setActive(true);
    r.frames(1);
    auto lit = [&] {
        std::string s;
        for (UiImage* p : pips)
            s += !p->object().activeSelf() ? '-' : p->color == tally.upColor ? 'U' : p->color == tally.downColor ? 'D' : '?';
        return s;
    };
    EXPECT_TRUE(label.activeSelf());
    EXPECT_EQ(lit(), "UU--");
    r.hitWith(a.object(), "punch");  // 20: down
    r.frames(1);
    EXPECT_EQ(lit(), "DU--");
    EXPECT_EQ(tally.standing(), 1);
    late.setActive(true);
    r.runUntil(r.now() + 1.1);
    EXPECT_EQ(lit(), "DUU-");
    EXPECT_EQ(tally.fighters(), 3);
    // The body taken away six seconds after its death still counts, as down.
    r.runUntil(r.now() + 6.0);
    EXPECT_EQ(r.scene().find("A"), nullptr);
    EXPECT_EQ(lit(), "DUU-");
    (void)b;
}

TEST(EnemyTally, HiddenWhereTheLevelHasNoFighters) {
    FeedbackRange r;
    Object& hud = r.scene().createObject("Enemies");
    EnemyTally& tally = hud.addComponent<EnemyTally>();
    Object& label = r.scene().createObject("Label");
    tally.label = &label;
    Object& pip = r.scene().createObject("Pip", &hud);
    pip.addComponent<UiImage>();
    tally.pips.emplace_back(&pip);
    r.runUntil(r.now() + 2.0);
    EXPECT_FALSE(label.activeSelf());
    EXPECT_FALSE(pip.activeSelf());
}

}  // namespace
}  // namespace bp::test
