/*
 * Writes one fixed line to the engine log on each enable and disable, keeping no state.
 */
#include "frontend/MyTest.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace bp {

void MyTest::onEnable() { engine().log().write("Screen Enabled"); }

void MyTest::onDisable() { engine().log().write("Screen Disabled"); }

void MyTest::reflect(Registry& r) { r.add<MyTest>("MyTest"); }

}  // namespace bp
