#include "mission/DialogScript.h"

#include <algorithm>

#include "mission/GamePlayManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"

namespace bp {

namespace {
// The HUD comes back this long after the dialog is sent away, whatever the length of
// the hiding animation.
constexpr float kCanvasReturnSec = 0.9f;

// Bytes in the UTF-8 sequence that starts with `lead`; a stray byte counts as one, so
// the typewriter never splits a letter nor stalls on bad text.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

const char* DialogScript::briefingFor(int level) {
    static constexpr const char* kBriefings[] = {
        "A Civilian was Injured in Gangster Fight, Take Him to the Hospital!",
        "There was an Accient near City Center Gas Station, Rescue the Civilian and Take Him to Hospital!",
        "Three Gangster are Causing Havoc in Mall, Stop them using Shield",
        "Stop Four Terrorist trying to Escape from Top of Sky Scraper, then Rescue the Injured Civilian",
        "Robbers are Trying to Loot the ATM, Stop them",
        "Ambulance had and Accident, Rescue the Injured Civilian and Take Him to Hospital",
        "Save Injured Man Hit by Speeding Car, take Him to Nearest Hospital!",
        "Police is Attacked by Some Terrorists. Kill Them All!",
        "Mr. President wants to Visit His Wife, Drop Him to His Personal Estate!",
        ("Fire has Erupted on the Building Where Mr. President was having a Meeting, Rescue Him and Drop Him to The "
         "Hospital"),
    };
    if (level < 1 || level > 10) return nullptr;
    return kBriefings[level - 1];
}

void DialogScript::onStart() {
    setCanvasActive(false);
    // Outside the ten missions the scene's own text stays.
    if (const char* briefing = briefingFor(GameConstants::activeLevel))
        if (dialogText) dialogText->setText(briefing);
}

void DialogScript::showObjectiveBox(const std::string& textToShow) {
    setDrawn(true);
    setButtonInteractable(false);
    setHideDialogFlag(false);
    object().setActive(true);
    setCanvasActive(false);
    story = textToShow;
    if (dialogText) dialogText->setText(" ");
    PlayText();
}

void DialogScript::PlayText() {
    // One typing run at a time: a second prompt replaces the first instead of
    // interleaving its letters with it.
    if (typing_) stopRoutine(typing_);
    typing_ = startRoutine(typeStory());
}

Routine DialogScript::typeStory() {
    // Looked up again at the end: the sound may be gone by the time the typing is.
    if (AudioSource* sound = typewriterSound()) sound->play();
    const std::string copy = story;
    std::size_t index = 0;
    // Each character is due `speed` after the one before it, counted from when that
    // one was due rather than from the frame that showed it, so n characters take
    // n x speed whatever the frame rate.
    double dueSec = scene().now();
    while (index < copy.size()) {
        const std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(copy[index])), copy.size() - index);
        if (dialogText) dialogText->text.append(copy, index, n);
        dueSec += speed;
        const double waitSec = dueSec - scene().now();
        if (waitSec > Clock::kEpsilonSec) co_await waitSeconds(static_cast<float>(waitSec));
        index += n;
    }
    setButtonInteractable(true);
    if (AudioSource* sound = typewriterSound()) sound->stop();
    typing_ = {};
}

void DialogScript::hideDialog() {
    setButtonInteractable(false);
    setHideDialogFlag(true);
    invoke("showCanvas", kCanvasReturnSec);
}

void DialogScript::showCanvas() {
    setCanvasActive(true);
    // Slid out by now. The slide is a fixed distance, so on a wide window a strip of
    // the dialog would stay at the left edge: the dialog's canvas stops drawing it.
    setDrawn(false);
}

bool DialogScript::onScreen() const {
    const Canvas* c = object().getComponentInParent<Canvas>();
    return object().activeInHierarchy() && (!c || c->enabled());
}

void DialogScript::setDrawn(bool drawn) {
    if (Canvas* c = object().getComponentInParent<Canvas>()) c->setEnabled(drawn);
}

void DialogScript::showObjBox(const std::string& textToShow) {
    engine().log().write(textToShow);
    setDrawn(true);
    setCanvasActive(false);
    if (dialogText) dialogText->setText(textToShow);
    setCompleteFlag(false);
    engine().log().write(object().name());
}

void DialogScript::hideObjBox() {
    setCompleteFlag(true);
    setCanvasActive(true);
}

void DialogScript::scaleDown() {}

AudioSource* DialogScript::typewriterSound() const { return gpm ? gpm->typeWriterSound.get() : nullptr; }

void DialogScript::setCanvasActive(bool active) {
    if (gpm && gpm->mainCanvas) gpm->mainCanvas->setActive(active);
}

void DialogScript::setButtonInteractable(bool value) {
    // The button is the one on the scene's dialog, which the scene points at through the hub.
    if (!gpm || !gpm->dialogScript) return;
    if (UiButton* button = gpm->dialogScript->getComponent<UiButton>()) button->setInteractable(value);
}

void DialogScript::setHideDialogFlag(bool value) {
    // Looked up with inactive objects too: showObjectiveBox sets it before it brings
    // the dialog back, and the animator keeps the value for its next pass.
    if (Animator* a = object().getComponentInChildren<Animator>(true)) a->setBool("hideDialog", value);
}

void DialogScript::setCompleteFlag(bool value) {
    if (Animator* a = getComponent<Animator>()) a->setBool("complete", value);
}

void DialogScript::reflect(Registry& registry) {
    registry.add<DialogScript>("DialogScript")
        .field("dialogText", &DialogScript::dialogText)
        .field("gpm", &DialogScript::gpm)
        .field("speed", &DialogScript::speed)
        .field("story", &DialogScript::story)
        .op("showObjectiveBox", &DialogScript::showObjectiveBox)
        .op("PlayText", &DialogScript::PlayText)
        .op("hideDialog", &DialogScript::hideDialog)
        .op("showCanvas", &DialogScript::showCanvas)
        .op("showObjBox", &DialogScript::showObjBox)
        .op("hideObjBox", &DialogScript::hideObjBox)
        .op("scaleDown", &DialogScript::scaleDown);
}

}  // namespace bp
