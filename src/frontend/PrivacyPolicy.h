// PrivacyPolicy: the consent question of the main menu. An acceptance is saved
// (1 under "privacy") and applied silently at every later start; accepting or
// declining starts the advertising service with consent or without it and asks
// for the banner 1.5 seconds later. GameConstants::policyPanelOn tells the main
// menu's back key whether the question is out of the way.
// Scene fields:
//   privacyPanel  the consent panel (accept, decline, read the policy). Default none
//   privacyLink   address of the privacy-policy page (http or https only). Default ""
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class PrivacyPolicy : public Component {
public:
    Ref<Object> privacyPanel;
    std::string privacyLink;

    void acceptPolicy();
    // Nothing is saved and policyPanelOn stays as it was: the question comes back.
    void declinePolicy();
    void togglePrivacyPanel(bool val);
    void banner();
    void visitWebsite();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
};

}  // namespace bp
