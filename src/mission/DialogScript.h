// DialogScript: the briefing dialog. At its first activation it hides the HUD and
// puts up the level's one-sentence briefing; later it types prompts out character by
// character with the typewriter sound, and gives the HUD back 0.9 s after it is
// dismissed. Its look is driven by two animator flags: "hideDialog" (on the first
// Animator on the dialog or beneath it) and "complete" (on the dialog's own Animator).
// Scene fields:
//   dialogText   UiText the dialog writes into. Default none
//   gpm          the scene's GamePlayManager (mainCanvas, typeWriterSound, and the
//                dialogScript whose object carries the dialog's UiButton). Default none
//   speed        seconds between typed characters. Default 0.125
//   story        the text the typewriter types. Default ""
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Animator;
class AudioSource;
class GamePlayManager;
class Registry;
class UiButton;
class UiText;

class DialogScript : public Component {
public:
    Ref<UiText> dialogText;
    Ref<GamePlayManager> gpm;
    float speed = 0.125f;
    std::string story;

    // The briefing of a level, or nullptr outside the ten missions.
    static const char* briefingFor(int level);

    // Brings the dialog back and types `textToShow` out; its button waits for the end.
    void showObjectiveBox(const std::string& textToShow);
    // Starts typing `story` into the text the dialog shows now.
    void PlayText();
    // Sends the dialog away; the HUD returns 0.9 s of game time later.
    void hideDialog();
    void showCanvas();
    // Whether the dialog's canvas draws it (off while it is slid out).
    void setDrawn(bool drawn);
    // The dialog is up (or sliding) on the screen.
    bool onScreen() const;
    // A prompt put up at once, with no typing and no sound.
    void showObjBox(const std::string& textToShow);
    void hideObjBox();
    void scaleDown();

    static void reflect(Registry& registry);

protected:
    void onStart() override;

private:
    Routine typeStory();
    AudioSource* typewriterSound() const;
    void setCanvasActive(bool active);
    void setButtonInteractable(bool value);
    void setHideDialogFlag(bool value);
    void setCompleteFlag(bool value);

    RoutineId typing_;
};

}  // namespace bp
