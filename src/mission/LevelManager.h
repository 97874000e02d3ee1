// LevelManager: turns the chosen mode and level into the gameplay scene's starting
// arrangement: activates the played level, puts the hero at its start marker and
// runs the level's opening, or drops the hero at a random start in free roam.
// Scene fields:
//   testMode        true: `level` and `character` replace the menus' choice at creation. Default false
//   level           level forced in test mode (1..10). Default 1
//   character       character forced in test mode. Default 1
//   gpm             the scene's GamePlayManager (hero, cameras, canvas, dialog, accident sounds)
//   levels          root object of each level, entry N-1 for level N
//   startingPoints  start markers, entry N-1 for level N; entries 0..5 also serve free roam
//   CutScenes       cut-scene set per level (removed by destination points)
//   CutScenesCam    cut-scene camera per level, switched off when the opening ends
//   level2Start     activated when level 1's opening ends
//   level4Start     level 4's second stage, activated by the gameplay flow
//   level8Enemies   level 8's close-range gunmen, whose guns the end of the opening
//                   switches off (EnemyAI2.muzzleFire's shouldShow; removed ones are skipped)
//   freeRoam        what free roam adds to the town (its incidents), switched on with the
//                   hero's placing in free mode only. Default none
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Object;
class Registry;

class LevelManager : public Component {
public:
    bool testMode = false;
    int level = 1;
    int character = 1;
    Ref<GamePlayManager> gpm;
    std::vector<Ref<Object>> levels;
    std::vector<Ref<Object>> startingPoints;
    std::vector<Ref<Object>> CutScenes;
    std::vector<Ref<Object>> CutScenesCam;
    Ref<Object> level2Start;
    Ref<Object> level4Start;
    std::vector<Ref<Object>> level8Enemies;
    Ref<Object> freeRoam;

    void loadLevel();
    void loadFreeMode();
    void resumeGame();
    void startFade();
    void test1();
    void test2();

    // Free roam draws its start among the first this many markers.
    static constexpr int kFreeModeStarts = 6;

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onStart() override;

private:
    void placeHero(int markerIndex);
    void silenceLevel8Guns();
    void playAccident(int index);
    void setActive(const Ref<Object>& o, bool active);
    void setEntryActive(const std::vector<Ref<Object>>& list, int index, bool active);
};

}  // namespace bp
