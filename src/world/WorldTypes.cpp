/*
 * Hands one registry to the static reflect of each mission-world component in turn; each reflect
 * describes its own class, as Traffic does with its fields and its resumeMove operation. Nothing
 * is discovered automatically: a new component joins this list only through its include and its
 * call below.
 */
#include "world/WorldTypes.h"

#include "platform/core/Registry.h"
#include "world/AnimationSet.h"
#include "world/ArrowRoute.h"
#include "world/BackLightsEffect.h"
#include "world/BgSoundController.h"
#include "world/BriefingOnStart.h"
#include "world/CarHealth.h"
#include "world/ChainBreak.h"
#include "world/DestinationPoint.h"
#include "world/DirectionArrowAnim.h"
#include "world/DriverSeat.h"
#include "world/GarbageTruck.h"
#include "world/HoldUntilControl.h"
#include "world/Incident.h"
#include "world/IncidentBoard.h"
#include "world/MyWayPoint.h"
#include "world/Obstacles.h"
#include "world/PlayerCarDriver.h"
#include "world/RotateAround.h"
#include "world/SirenScript.h"
#include "world/StandDown.h"
#include "world/StraightTraffic.h"
#include "world/Traffic.h"

namespace bp {

void registerWorldTypes(Registry& registry) {
    DestinationPoint::reflect(registry);
    GarbageTruck::reflect(registry);
    Obstacles::reflect(registry);
    AnimationSet::reflect(registry);
    ChainBreak::reflect(registry);
    CarHealth::reflect(registry);
    PlayerCarDriver::reflect(registry);
    DriverSeat::reflect(registry);
    // Traffic adds itself without looking up another type, so its place in the list is free. A
    // reflect that fetched a base with r.of would have to come after the call that registers that
    // base.
    Traffic::reflect(registry);
    StraightTraffic::reflect(registry);
    MyWayPoint::reflect(registry);
    BackLightsEffect::reflect(registry);
    SirenScript::reflect(registry);
    DirectionArrowAnim::reflect(registry);
    RotateAround::reflect(registry);
    BgSoundController::reflect(registry);
    BriefingOnStart::reflect(registry);
    HoldUntilControl::reflect(registry);
    StandDown::reflect(registry);
    ArrowRoute::reflect(registry);
    Incident::reflect(registry);
    IncidentBoard::reflect(registry);
}

}  // namespace bp
