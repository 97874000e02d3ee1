// Where the direction arrows point on a fighting level. An enemy that starts takes
// the first arrow, so it leads to whichever enemy came up last. A player follows the
// arrow to a fight, so an arrow left on a body would lead nowhere: when an enemy dies,
// every arrow aimed at it turns to the live enemy nearest the hero, if one remains.
#pragma once

namespace bp {

class GamePlayManager;
class Object;

// Points the MyLookAt of `gpm`'s first arrow at `enemy`; the other arrows keep theirs.
void takeFirstArrow(GamePlayManager* gpm, Object& enemy);

// For a `fallen` enemy of `gpm`: each of its arrows that points at `fallen` turns to
// the nearest enemy of the same flow that is active and not dead (pursuers and gunmen
// alike), nearest to the hero, or to `fallen` when there is no hero. With none left
// the arrows stay as they are.
void handArrowsOn(GamePlayManager* gpm, Object& fallen);

}  // namespace bp
