/*
 * Checks that IKHandling brings a figure's right hand onto its target at weight 1 and leaves the
 * animated pose alone at weight 0 or with no target. Each case builds its own engine from a
 * prefab, lets it run for some frames and then compares world positions of the hand. The untouched
 * animation serves as the reference, so both sides of that comparison have to run equally long.
 * The carried patient is judged differently: its distance to the hero's shoulder is measured with
 * the pull on and again with it off.
 */
#include <gtest/gtest.h>

#include "HeroFixture.h"
#include "actors/IKHandling.h"
#include "platform/anim/Animator.h"

namespace bp::test {
namespace {

// The rig test figure standing still with IKHandling on it and a target in reach of
// the right hand (shoulder at about (0.22, 1.47, 0), arm 0.54 m long).
struct ReachingFigure : HeroEngine {
    Object* figure = nullptr;
    Object* target = nullptr;
    IKHandling* ik = nullptr;

    // Weight and target are set after the component is added but before the first frame runs, so
    // no pass works with half a setup.
    explicit ReachingFigure(float weight, bool withTarget = true) {
        std::string error;
        EXPECT_TRUE(build(R"({"objects": [{"prefab": "RigTestFigure"}]})", error)) << error;
        figure = find("RigTestFigure");
        target = &scene().createObject("Target");
        target->transform().setPosition(Vec3(0.4f, 1.2f, 0.3f));
        ik = &figure->addComponent<IKHandling>();
        ik->IKWeight = weight;
        if (withTarget) ik->IKTarget = target;
        // Same count as in handWithoutIk: the 1e-4 comparison holds only if both figures stand at
        // the same moment of their animation.
        frames(30);
    }
    Vec3 hand() const { return figure->getComponent<Animator>()->rigPart(RigPart::RightHand)->transform().position(); }
};

Vec3 handWithoutIk() {
    HeroEngine e;
    std::string error;
    EXPECT_TRUE(e.build(R"({"objects": [{"prefab": "RigTestFigure"}]})", error)) << error;
    e.frames(30);
    return e.find("RigTestFigure")->getComponent<Animator>()->rigPart(RigPart::RightHand)->transform().position();
}

TEST(HeroIK, FullWeightPinsTheRightHandToTheTargetAndZeroLeavesTheAnimation) {
    const Vec3 animated = handWithoutIk();
    {
        ReachingFigure s(1.f);
        EXPECT_LT(glm::distance(s.hand(), s.target->transform().position()), 0.02f);
        // The target moves, the hand follows on the next pass.
        s.target->transform().setPosition(Vec3(0.35f, 1.1f, 0.35f));
        // One frame only. The target jumped about 0.12 m, well over the 0.02 m allowed, so a hand
        // that stayed behind or eased over would fail.
        s.frames(1);
        EXPECT_LT(glm::distance(s.hand(), s.target->transform().position()), 0.02f);
    }
    {
        ReachingFigure s(0.f);
        EXPECT_LT(glm::distance(s.hand(), animated), 1e-4f) << "weight 0: the animation alone";
    }
    {
        ReachingFigure s(1.f, false);
        EXPECT_LT(glm::distance(s.hand(), animated), 1e-4f) << "no target: nothing to reach for";
    }
}

TEST(HeroIK, CarriedPatientHoldsOnToTheHerosShoulder) {
    HeroEngine e;
    std::string error;
    ASSERT_TRUE(e.build(R"({"objects": [{"prefab": "Hero"}]})", error)) << error;
    Object* hero = e.find("Hero");
    Object* patient = hero->findPath("Patient");
    Object* hold = hero->findPath("Hips/Spine/PatientHandTarget");
    ASSERT_TRUE(patient && hold);
    // The prefab keeps the patient inactive, so its animator and IK need this before they can pose
    // the arm.
    patient->setActive(true);
    e.frames(30);
    Animator* patientAnim = patient->getComponent<Animator>();
    ASSERT_TRUE(patientAnim->rigPart(RigPart::RightHand));
    const float reaching = glm::distance(patientAnim->rigPart(RigPart::RightHand)->transform().position(),
                                         hold->transform().position());
    // Dropping the weight on the same rig shows that the pull, not the carried pose, put the hand
    // on the shoulder: without it the hand must end up more than 0.2 m further away.
    patient->getComponent<IKHandling>()->IKWeight = 0.f;
    e.frames(2);
    const float hanging = glm::distance(patientAnim->rigPart(RigPart::RightHand)->transform().position(),
                                        hold->transform().position());
    EXPECT_LT(reaching, 0.1f);
    EXPECT_GT(hanging, reaching + 0.2f);
}

}  // namespace
}  // namespace bp::test
