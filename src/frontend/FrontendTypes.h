// Registration of the menu components with the type registry.
#pragma once

namespace bp {

class Registry;

void registerFrontendTypes(Registry& registry);

}  // namespace bp
