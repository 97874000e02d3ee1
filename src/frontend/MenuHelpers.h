// Small pieces every menu component shares: the click, showing and hiding a
// scene object that may be unset, the five-second native-advertisement wait
// before the gameplay scene, and a float written the way the currency texts
// show it.
#pragma once

#include <string>

#include "platform/core/Ref.h"

namespace bp {

class AudioSource;
class Component;
class Object;

namespace menu {

// Placement of the level selection's and the shop's native advertisement.
inline constexpr int kNativePlacement = 8;
// How long the native advertisement stands before the gameplay scene loads.
inline constexpr float kNativeWaitSec = 5.f;

void play(const Ref<AudioSource>& sound);
void setActive(const Ref<Object>& object, bool active);

// Steps 3 and 4 of the wait: unless advertisements are removed, enable the native
// view on `nativeAd` and show placement 8 in it; then `owner`'s "gameplay" runs
// after five seconds. A loading bar inside `loading` fills over the wait.
void startNativeAdWait(Component& owner, const Ref<Object>& nativeAd, const Ref<Object>& loading);
// The wait's end: disable the view, hide placement 8, destroy `nativeAd`, load
// "GamePlay".
void endNativeAdWait(Component& owner, const Ref<Object>& nativeAd);

// The general text form of a float: whole values without decimals ("850"),
// others as short as they can be read back ("699.5").
std::string floatText(float value);
// The same into a caller's buffer (at least 32 bytes); returns the length.
int floatText(float value, char* out, int size);

}  // namespace menu
}  // namespace bp
