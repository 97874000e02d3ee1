/*
 * Splits the text at its first '=' and sets one bool on the animator.
 */
#include "actors/AnimatorFlags.h"

#include "platform/anim/Animator.h"

namespace bp {

void setAnimatorFlagFromText(Animator* anim, const std::string& assignment) {
    if (!anim) return;
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
        anim->setBool(assignment, true);
        return;
    }
    // The match is exact: "flag=1" sets true, while "flag=True" and "flag=" set false.
    const std::string value = assignment.substr(eq + 1);
    anim->setBool(assignment.substr(0, eq), value == "true" || value == "1");
}

}  // namespace bp
