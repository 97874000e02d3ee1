/*
 * Runs the QRVAdHandler placements against LocalAdsClient and compares the client's call log with
 * the expected text. AdsEngine supplies an engine with that client installed and an empty log. The
 * table test makes each request twice, once directly and once by name through the script registry,
 * on separate engines. The other tests cover rewarded videos that are ready, the banner view held
 * in QRVAdHandler::cab, and an engine without a client. Because cab is static and outlives an
 * engine, it has to be reset between tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/services/AdsLocalClient.h"
#include "state/GameConstants.h"
#include "state/QRVAdHandler.h"

namespace bp {
namespace {

// The registry is declared before the engine because the engine is built from it and must be
// destroyed first. The engine owns the client; ads only points at it.
struct AdsEngine {
    Registry registry;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(registry);
    LocalAdsClient* ads = nullptr;
    explicit AdsEngine(bool removeAds) {
        auto c = std::make_unique<LocalAdsClient>(*engine);
        // Taken before the move below, which leaves c empty.
        ads = c.get();
        engine->addSystem(std::move(c));
        if (removeAds) engine->prefs().setInt(GameConstants::removeAds, 1);
        QRVAdHandler::cab.reset();
        // Drops whatever setting up may have logged, so the log holds only what the test itself
        // causes.
        ads->clearLog();
    }
};

struct Placement {
    const char* name;
    std::function<void(Engine&)> call;
    const char* logged;    // what the client is asked, ads on
    bool guarded;          // skipped when "removeAds" is 1
    const char* op;        // the same request as a script makes it
    // A null Value means the operation takes no argument; the table test works out the expected
    // ArgKind from this.
    Value arg;
};

TEST(QRVAdHandler, EachPlacementAsksForItsIndexAndRemoveAdsSkipsAllButRewarded) {
    // initializeSDK needs lambdas to bind its extra flag; the other functions already fit the call
    // signature.
    const Placement placements[] = {
        {"initializeSDK(true)", [](Engine& e) { QRVAdHandler::initializeSDK(e, true); }, "init(true)", true, "initializeSDK", Value(true)},
        {"initializeSDK(false)", [](Engine& e) { QRVAdHandler::initializeSDK(e, false); }, "init(false)", true, "initializeSDK", Value(false)},
        {"showBanner", QRVAdHandler::showBanner, "showBanner(0)", true, "showBanner", Value()},
        {"hideBanner", QRVAdHandler::hideBanner, "hideBanner", false, "hideBanner", Value()},
        {"playButton", QRVAdHandler::showPlayButtonInterstitial, "interstitial(1)", true, "showPlayButtonInterstitial", Value()},
        {"success", QRVAdHandler::showSuccessInterstitial, "interstitial(2)", true, "showSuccessInterstitial", Value()},
        {"failure", QRVAdHandler::showFailureInterstitial, "interstitial(3)", true, "showFailureInterstitial", Value()},
        {"pauseRestart", QRVAdHandler::showPauseRestartInterstitial, "interstitial(4)", true, "showPauseRestartInterstitial", Value()},
        {"pauseMenu", QRVAdHandler::showPauseMenuInterstitial, "interstitial(5)", true, "showPauseMenuInterstitial", Value()},
        {"exit", QRVAdHandler::showExitInterstitial, "interstitial(6)", true, "showExitInterstitial", Value()},
        {"loadRewarded", QRVAdHandler::loadMediatedRewaredVideo, "loadRewarded(7)", false, "loadMediatedRewaredVideo", Value()},
        {"showRewarded not ready", QRVAdHandler::showMediatedRewardedVideo, "loadRewarded(7)", false, "showMediatedRewardedVideo", Value()},
        {"loadRewarded2", QRVAdHandler::loadMediatedRewaredVideo2, "loadRewarded(8)", false, "loadMediatedRewaredVideo2", Value()},
        {"showRewarded2 not ready", QRVAdHandler::showMediatedRewardedVideo2, "loadRewarded(8)", false, "showMediatedRewardedVideo2", Value()},
    };
    for (bool removed : {false, true}) {
        for (const Placement& p : placements) {
            SCOPED_TRACE(std::string(p.name) + (removed ? " with ads removed" : ""));
            // A new engine for each row and each setting, so no log or readiness carries over: 14
            // rows with ads on and off make 28 cases.
            AdsEngine a(removed);
            a.ads->setOffline(true);  // nothing becomes ready, so "show" only asks for a load
            p.call(*a.engine);
            // With ads removed, "success" must log nothing instead of "interstitial(2)", while the
            // unguarded "hideBanner" logs the same text in both passes.
            EXPECT_EQ(a.ads->callLog(), removed && p.guarded ? "" : p.logged);

            AdsEngine byName(removed);
            // Has to match the setting on the first engine, or the two logs could differ for a
            // reason unrelated to the script path.
            byName.ads->setOffline(true);
            registerStateTypes(byName.registry);
            const StaticOperation* op = byName.registry.findGroup("QRVAdHandler")->findOperation(p.op);
            ASSERT_TRUE(op);
            EXPECT_EQ(op->arg, p.arg.isNull() ? ArgKind::None : ArgKind::Bool);
            EXPECT_FALSE(op->returnsValue);
            std::string err;
            // No place for a result is passed, since the check above showed that the operation
            // returns none.
            ASSERT_TRUE(Registry::callOperation(*byName.engine, *op, p.arg, nullptr, err)) << err;
            EXPECT_EQ(byName.ads->callLog(), a.ads->callLog());
        }
    }
}

TEST(QRVAdHandler, ReadyRewardedVideosShowAndAreNotLoadedAgain) {
    // Ads are removed on purpose: rewarded videos must still work then.
    AdsEngine a(true);
    a.ads->setReadyForScript(7, true);
    a.ads->setReadyForScript(8, true);
    EXPECT_TRUE(QRVAdHandler::isMediatedRewardedAvailable(*a.engine));
    EXPECT_TRUE(QRVAdHandler::isMediatedRewardedAvailable2(*a.engine));
    QRVAdHandler::loadMediatedRewaredVideo(*a.engine);
    QRVAdHandler::showMediatedRewardedVideo2(*a.engine);
    // Video 7 is ready, so the load request above adds nothing to the log and only the show of 8
    // appears.
    EXPECT_EQ(a.ads->callLog(), "showRewarded(8)");
    // Gives the two videos different answers, true for 7 and false for 8, so the queries by name
    // below would show it if they were bound to the wrong one.
    a.ads->setReadyForScript(8, false);
    EXPECT_FALSE(QRVAdHandler::isMediatedRewardedAvailable2(*a.engine));

    // Scripts ask the same question by name and read the answer.
    registerStateTypes(a.registry);
    const StaticGroup& g = *a.registry.findGroup("QRVAdHandler");
    Value answer;
    std::string err;
    for (const char* query : {"isMediatedRewardedAvailable", "isMediatedRewardedAvailable2"}) {
        const StaticOperation& op = *g.findOperation(query);
        EXPECT_TRUE(op.returnsValue) << query;
        EXPECT_EQ(op.arg, ArgKind::None) << query;
    }
    ASSERT_TRUE(Registry::callOperation(*a.engine, *g.findOperation("isMediatedRewardedAvailable"), Value(), &answer, err)) << err;
    EXPECT_TRUE(answer.asBool());
    ASSERT_TRUE(Registry::callOperation(*a.engine, *g.findOperation("isMediatedRewardedAvailable2"), Value(), &answer, err)) << err;
    EXPECT_FALSE(answer.asBool());
}

TEST(QRVAdHandler, EveryBannerGetsAFreshViewAndHideUsesTheLastOne) {
    AdsEngine a(false);
    QRVAdHandler::hideBanner(*a.engine);  // before any banner: nothing to hide, no crash
    EXPECT_FALSE(QRVAdHandler::cab);
    QRVAdHandler::showBanner(*a.engine);
    // A weak pointer, so the test does not itself keep the first view alive.
    std::weak_ptr<AdsBannerView> first = QRVAdHandler::cab;
    ASSERT_FALSE(first.expired());
    QRVAdHandler::showBanner(*a.engine);
    EXPECT_NE(QRVAdHandler::cab.get(), nullptr);
    // lock() gives null if the first view has been released, or the old view if something still
    // holds it. Either differs from cab, which the line above showed to be set.
    EXPECT_NE(first.lock(), QRVAdHandler::cab);
    QRVAdHandler::hideBanner(*a.engine);
    // The first entry comes from the hide made before any banner existed: the client is asked even
    // while cab is null.
    EXPECT_EQ(a.ads->callLog(), "hideBanner showBanner(0) showBanner(0) hideBanner");
    QRVAdHandler::cab.reset();
}

TEST(QRVAdHandler, WithoutAClientNothingHappens) {
    Registry r;
    Engine e(r);
    QRVAdHandler::showBanner(e);
    QRVAdHandler::showMediatedRewardedVideo(e);
    EXPECT_FALSE(QRVAdHandler::isMediatedRewardedAvailable(e));
    // No AdsEngine resets cab here, so this relies on earlier tests having left it empty.
    EXPECT_FALSE(QRVAdHandler::cab);
}

}  // namespace
}  // namespace bp
