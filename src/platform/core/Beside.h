// How work that can run beside the frame is launched. The desktop gives it a thread
// of its own; a browser page has none, so there it runs when its result is first
// asked for (a future's wait_for then says `deferred`, which counts as ready).
#pragma once

#include <future>

namespace bp {

#ifdef __EMSCRIPTEN__
inline constexpr std::launch kBesideTheFrame = std::launch::deferred;
#else
inline constexpr std::launch kBesideTheFrame = std::launch::async;
#endif

}  // namespace bp
