/*
 * Shared steps of the menu screens: null-tolerant sound and activation calls, the advertisement
 * wait before gameplay, and number text. The wait comes in two halves, joined by a timer that
 * invokes "gameplay" on the owner, which in turn calls endNativeAdWait.
 */
#include "frontend/MenuHelpers.h"

#include <charconv>
#include <cmath>

#include "frontend/RadialLoadingBar.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/services/AdsClient.h"
#include "platform/services/AdsNativeView.h"
#include "platform/core/Prefs.h"
#include "state/GameConstants.h"

namespace bp::menu {

void play(const Ref<AudioSource>& sound) {
    if (AudioSource* s = sound.get()) s->play();
}

void setActive(const Ref<Object>& object, bool active) {
    if (Object* o = object.get()) o->setActive(active);
}

void startNativeAdWait(Component& owner, const Ref<Object>& nativeAd, const Ref<Object>& loading) {
    Engine& engine = owner.engine();
    // A saved 1 skips only the advertisement; the bar and the timer below still run for the full
    // wait.
    if (engine.prefs().getInt(GameConstants::removeAds, 0) != 1) {
        AdsNativeView* view = nativeAd ? nativeAd->getComponent<AdsNativeView>() : nullptr;
        if (view) view->setEnabled(true);
        if (AdsClient* ads = engine.system<AdsClient>(); ads && view) ads->showNative(view, kNativePlacement);
    }
    if (Object* overlay = loading.get())
        if (auto* bar = overlay->getComponentInChildren<RadialLoadingBar>(true)) bar->fillOver(kNativeWaitSec);
    owner.invoke("gameplay", kNativeWaitSec);
}

void endNativeAdWait(Component& owner, const Ref<Object>& nativeAd) {
    Engine& engine = owner.engine();
    if (Object* o = nativeAd.get())
        if (auto* view = o->getComponent<AdsNativeView>()) view->setEnabled(false);
    // The view is disabled and the placement hidden while their object still exists; destroying it
    // comes after.
    if (AdsClient* ads = engine.system<AdsClient>()) ads->hideNative(kNativePlacement);
    if (Object* o = nativeAd.get()) owner.scene().destroy(*o);
    engine.loadScene("GamePlay");
}

int floatText(float value, char* out, int size) {
    if (size <= 0) return 0;
    // Whole values print as integers; past float's exact range the shortest
    // round-trip form takes over (1e+10), as the general form does.
    if (std::isfinite(value) && std::nearbyint(value) == value && std::fabs(value) < 1e7f) {
        // One byte is held back for the terminator. 700.0 gives "700" and returns 3; negative zero
        // gives "0".
        auto r = std::to_chars(out, out + size - 1, static_cast<long>(value));
        *r.ptr = '\0';
        return static_cast<int>(r.ptr - out);
    }
    auto r = std::to_chars(out, out + size - 1, value);
    // A buffer too small for the text yields an empty string and length 0, not a cut-off number.
    if (r.ec != std::errc()) {
        out[0] = '\0';
        return 0;
    }
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - out);
}

std::string floatText(float value) {
    char buf[48];
    // The shortest form of a float needs far fewer than 48 characters, so the buffer does not run
    // out.
    const int n = floatText(value, buf, sizeof buf);
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace bp::menu
