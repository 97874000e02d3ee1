/*
 * Hands the navigation components to the registry, then adds a check of the scene's "navigation"
 * settings that stops at the first bad entry and says what is wrong with it. The check stores no
 * values; absent keys pass, so an empty object is accepted.
 */
#include "platform/nav/NavTypes.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Registry.h"

#include "platform/nav/ConstantMotion.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/PathMover.h"

namespace bp {

void registerNavTypes(Registry& registry) {
    NavAgent::reflect(registry);
    PathMover::reflect(registry);
    ConstantMotion::reflect(registry);
    // NavigationSystem::sceneLoaded reads it. The ranges are the bake's (NavMesh::bake),
    // with upper ends that keep the cell counts Recast works in far from overflowing.
    registry.addSceneSetting("navigation", [](const Json& v, const Json*& wrong, std::string& error) {
        // An open end leaves out the limit itself: maxSlope refuses both 0 and 90, while
        // agentRadius accepts 0.
        struct Range { const char* key; double lo, hi; bool loOpen, hiOpen; const char* text; };
        static const Range ranges[] = {
            {"agentRadius", 0.0, 10.0, false, false, "from 0 to 10 m"},
            {"agentHeight", 0.0, 20.0, true, false, "above 0 and up to 20 m"},
            {"maxClimb", 0.0, 10.0, false, false, "from 0 to 10 m"},
            {"maxSlope", 0.0, 90.0, true, true, "between 0 and 90 degrees"},
            {"cellSize", 0.01, 10.0, false, false, "from 0.01 to 10 m"},
        };
        if (!v.is_object()) {
            error = std::string("expected an object of agentRadius, agentHeight, maxClimb, maxSlope and cellSize, found ") +
                    v.type_name();
            return false;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Set before the entry is checked, so a failure leaves it on the offending value;
            // success clears it below.
            wrong = &it.value();
            const Range* r = nullptr;
            for (const Range& c : ranges)
                if (it.key() == c.key) r = &c;
            if (!r) {
                error = "unknown key \"" + it.key() + "\" (agentRadius, agentHeight, maxClimb, maxSlope, cellSize)";
                return false;
            }
            // A non-number becomes 0 here so that get is not called on it; is_number below still
            // refuses it, even for agentRadius, where 0 is in range.
            const double d = it.value().is_number() ? it.value().get<double>() : 0.0;
            const bool inside = it.value().is_number() && (r->loOpen ? d > r->lo : d >= r->lo) && (r->hiOpen ? d < r->hi : d <= r->hi);
            if (!inside) {
                error = "\"" + it.key() + "\" must be a number " + r->text + ", found " + it.value().dump();
                return false;
            }
        }
        wrong = nullptr;
        return true;
    });
}

}  // namespace bp
