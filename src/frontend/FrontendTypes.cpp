/*
 * Gathers the registration of the menu components behind one call, so the code that fills the
 * registry needs neither their headers nor their names.
 */
#include "frontend/FrontendTypes.h"

#include "frontend/ActiveSwitch.h"
#include "frontend/CharacterSelection.h"
#include "frontend/CoinCounter.h"
#include "frontend/FocusPause.h"
#include "frontend/LevelSelection.h"
#include "frontend/MainMenu.h"
#include "frontend/Marketing.h"
#include "frontend/ModeSelection.h"
#include "frontend/MyTest.h"
#include "frontend/PrivacyPolicy.h"
#include "frontend/RadialLoadingBar.h"
#include "frontend/SelectVehicle.h"
#include "frontend/Settings.h"
#include "frontend/ShowcaseLook.h"
#include "frontend/VehicleSelection.h"

namespace bp {

// The reflect functions are static, so no component has to exist yet. A new menu component needs
// its include above and a call here, or this function leaves its type unregistered.
void registerFrontendTypes(Registry& registry) {
    MainMenu::reflect(registry);
    ModeSelection::reflect(registry);
    MyTest::reflect(registry);
    RadialLoadingBar::reflect(registry);
    LevelSelection::reflect(registry);
    CharacterSelection::reflect(registry);
    VehicleSelection::reflect(registry);
    SelectVehicle::reflect(registry);
    Settings::reflect(registry);
    PrivacyPolicy::reflect(registry);
    Marketing::reflect(registry);
    ActiveSwitch::reflect(registry);
    FocusPause::reflect(registry);
    ShowcaseLook::reflect(registry);
    CoinCounter::reflect(registry);
}

}  // namespace bp
