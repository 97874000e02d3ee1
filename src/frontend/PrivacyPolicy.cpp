/*
 * Turns the consent answer into a start of the advertising service, with the banner following
 * through a delayed call. A saved acceptance is replayed at start through the same acceptPolicy
 * the button uses. The visit count and the panel flag are static members of GameConstants, so they
 * are shared beyond this component.
 */
#include "frontend/PrivacyPolicy.h"

#include "frontend/MenuHelpers.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Links.h"
#include "platform/core/Prefs.h"
#include "state/GameConstants.h"
#include "state/QRVAdHandler.h"

namespace bp {

namespace {
constexpr float kBannerDelaySec = 1.5f;
// Visits without consent after which the question is put again; nothing raises
// the count today, so it stays a door left open.
constexpr int kAskAgainAfter = 3;
}  // namespace

void PrivacyPolicy::onStart() {
    // A missing key reads as 0, so a first run and an earlier refusal look the same here.
    if (engine().prefs().getInt(GameConstants::privacy, 0) == 1) {
        GameConstants::policyPanelOn = true;
        acceptPolicy();
        menu::setActive(privacyPanel, false);
        return;
    }
    if (GameConstants::privacyCount >= kAskAgainAfter) {
        togglePrivacyPanel(true);
        // Restarted once the question is shown, so the count has to reach three again.
        GameConstants::privacyCount = 0;
    }
}

void PrivacyPolicy::acceptPolicy() {
    menu::setActive(privacyPanel, false);
    GameConstants::policyPanelOn = true;
    QRVAdHandler::initializeSDK(engine(), true);
    // The string matches the op registered in reflect; a rename has to change both.
    invoke("banner", kBannerDelaySec);
    Prefs& prefs = engine().prefs();
    prefs.setInt(GameConstants::privacy, 1);
    prefs.save();
}

void PrivacyPolicy::declinePolicy() {
    menu::setActive(privacyPanel, false);
    QRVAdHandler::initializeSDK(engine(), false);
    invoke("banner", kBannerDelaySec);
}

void PrivacyPolicy::togglePrivacyPanel(bool val) {
    menu::setActive(privacyPanel, val);
    // The flag is the panel's opposite: showing the panel stores false.
    GameConstants::policyPanelOn = !val;
}

void PrivacyPolicy::banner() { QRVAdHandler::showBanner(engine()); }

void PrivacyPolicy::visitWebsite() { engine().links().open(privacyLink); }

void PrivacyPolicy::reflect(Registry& r) {
    using P = PrivacyPolicy;
    r.add<P>("PrivacyPolicy")
        .field("privacyPanel", &P::privacyPanel)
        .field("privacyLink", &P::privacyLink)
        .op("acceptPolicy", &P::acceptPolicy)
        .op("declinePolicy", &P::declinePolicy)
        .op("togglePrivacyPanel", &P::togglePrivacyPanel)
        .op("banner", &P::banner)
        .op("visitWebsite", &P::visitWebsite);
}

}  // namespace bp
