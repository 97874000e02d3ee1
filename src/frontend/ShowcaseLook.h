// ShowcaseLook: dresses a display figure of the hero (the menus' HeroFigure) in
// one of the shop's looks when it is created: every material below it named in
// `materials` becomes that look's own (HeroSuit -> HeroSuit3 for look 3; look 1
// keeps the plain names), the naming the hero's own looks follow. It can also
// hover the figure in the air.
// Scene fields:
//   look                1-based look. Default 1
//   useActiveCharacter  take the look from GameConstants::activeCharacter instead
//                       (the hero the player chose), when the player owns that hero;
//                       otherwise the free hero's look 1. The field holds the number
//                       of a vehicle too (the vehicle scene writes it), and a number
//                       never bought is no hero the player has. `look` then says
//                       which was put on. Default false
//   looks               how many looks there are; a number above shows look 1. Default 4
//   materials           the look's material names. Default HeroSuit, HeroTrim,
//                       HeroEmblem, HeroCape
//   hover               sets the animator flag "Fly" (the hover pose) and starts the
//                       thrust particles below. Default false
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace bp {

class Registry;

class ShowcaseLook : public Component {
public:
    int look = 1;
    bool useActiveCharacter = false;
    int looks = 4;
    std::vector<std::string> materials{"HeroSuit", "HeroTrim", "HeroEmblem", "HeroCape"};
    bool hover = false;

    // The look shown, 1..looks.
    int shownLook() const;

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onStart() override;
};

}  // namespace bp
