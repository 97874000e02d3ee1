#include "platform/core/Input.h"

#include <cmath>

namespace bp {

const Input::Entry* Input::find(std::string_view name) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].name == name) return &entries_[i];
    return nullptr;
}

Input::Entry* Input::findOrAdd(std::string_view name) {
    // The cast is sound because this method is not const, so the entry found is modifiable.
    if (const Entry* e = find(name)) return const_cast<Entry*>(e);
    // The set of names is small and fixed by the game; past the table the
    // value is dropped rather than growing memory in the frame.
    if (count_ >= kMaxNames) return nullptr;
    entries_[count_].name = std::string(name);
    return &entries_[count_++];
}

const Input::Entry* Input::readable(std::string_view name) const {
    if (captured_) return nullptr;
    const Entry* e = find(name);
    return e && !e->consumed ? e : nullptr;
}

float Input::axis(std::string_view name) const {
    const Entry* e = captured_ ? nullptr : find(name);
    if (!e) return 0.f;
    float best = 0.f;
    // The sign is kept: -0.8 and 0.5 read as -0.8. On equal sizes the source listed first in
    // InputSource wins.
    for (float v : e->axis)
        if (std::abs(v) > std::abs(best)) best = v;
    return best;
}

bool Input::held(std::string_view button) const {
    const Entry* e = readable(button);
    return e && e->heldNow;
}

bool Input::pressed(std::string_view button) const {
    const Entry* e = readable(button);
    return e && e->heldNow && !e->heldBefore;
}

bool Input::released(std::string_view button) const {
    const Entry* e = readable(button);
    return e && !e->heldNow && e->heldBefore;
}

void Input::setAxis(InputSource source, std::string_view name, float value) {
    if (Entry* e = findOrAdd(name)) e->axis[static_cast<int>(source)] = value;
}

void Input::setButton(InputSource source, std::string_view name, bool held) {
    if (Entry* e = findOrAdd(name)) e->button[static_cast<int>(source)] = held;
}

// Names keep their slots, and a button let go here reads as released only after the next
// beginFrame, if no other source holds it.
void Input::clearSource(InputSource source) {
    for (int i = 0; i < count_; ++i) {
        entries_[i].axis[static_cast<int>(source)] = 0.f;
        entries_[i].button[static_cast<int>(source)] = false;
    }
}

float Input::sourceAxis(InputSource source, std::string_view name) const {
    const Entry* e = find(name);
    return e ? e->axis[static_cast<int>(source)] : 0.f;
}

bool Input::sourceHeld(InputSource source, std::string_view button) const {
    const Entry* e = find(button);
    return e && e->button[static_cast<int>(source)];
}

bool Input::arrivingPress(std::string_view button) const {
    const Entry* e = find(button);
    // Before beginFrame, heldNow still describes the last frame, which is what makes this test
    // work.
    if (!e || e->heldNow) return false;
    for (bool b : e->button)
        if (b) return true;
    return false;
}

void Input::consume(std::string_view button) {
    if (Entry* e = findOrAdd(button)) e->consumed = e->takenThisFrame = true;
}

bool Input::consumed(std::string_view button) const {
    const Entry* e = find(button);
    return e && e->consumed;
}

void Input::beginFrame() {
    for (int i = 0; i < count_; ++i) {
        Entry& e = entries_[i];
        e.heldBefore = e.heldNow;
        e.heldNow = false;
        for (bool b : e.button) e.heldNow = e.heldNow || b;
        // A taken press lasts through the frame it is let go in, so its release is
        // not seen either. A frame that begins with the button up (and nothing taken
        // since the last one: a press taken as it arrives) starts a press of its own.
        if (e.consumed && !e.heldBefore && !e.takenThisFrame) e.consumed = false;
        e.takenThisFrame = false;
    }
}

}  // namespace bp
