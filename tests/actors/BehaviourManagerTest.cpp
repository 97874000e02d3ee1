// The movement manager: which behaviour is in charge (default, registered,
// overriding, temporary lock), the physics and after-frame dispatch, sprint and
// carrying queries, and turning the hero upright.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MovementFixture.h"

namespace bp::test {
namespace {

// Movement behaviours that only record what the manager asks of them.
class ProbeBehaviour : public GenericBehaviour {
public:
    int fixedCalls = 0, lateCalls = 0, overrideCalls = 0;
    bool sprintAllowed = true;

protected:
    // The consent is copied once, at start, so a test must set sprintAllowed after addComponent
    // but before the next frame. A later change would not reach canSprint.
    void onStart() override { canSprint = sprintAllowed; }
    void onLocalFixedUpdate() override { ++fixedCalls; }
    void onLocalLateUpdate() override { ++lateCalls; }
    void onOverride() override { ++overrideCalls; }
};
// The two probes differ only in type. Behaviour codes come from the class name, so separate
// classes are what gives the manager two codes to tell apart.
class ProbeWalk : public ProbeBehaviour {};
class ProbeFly : public ProbeBehaviour {};

// The result of r.of is dereferenced, so GenericBehaviour must already be registered when this
// runs. The base link gives the probes the fields and operations of a behaviour.
void registerProbes(Registry& r) {
    r.add<ProbeWalk>("ProbeWalk").base<GenericBehaviour>(*r.of<GenericBehaviour>());
    r.add<ProbeFly>("ProbeFly").base<GenericBehaviour>(*r.of<GenericBehaviour>());
}

// Leaves out the real walking and flying behaviours. With them present, walking would make itself
// the default, and the tests could not choose the default and the subscribers themselves.
MovementOptions bareHero() {
    MovementOptions o;
    o.move = false;
    o.fly = false;
    return o;
}

TEST(BehaviourManager, CodesArePositiveStableAndDifferBetweenClasses) {
    MovementFixture f;
    EXPECT_GT(f.moveCode(), 0);
    EXPECT_GT(f.flyCode(), 0);
    EXPECT_NE(f.moveCode(), f.flyCode());
    EXPECT_EQ(f.moveCode(), GenericBehaviour::codeForTypeName("MoveBehaviour"));
    // Another instance of the same class carries the same code.
    MoveBehaviour& second = f.scene().createObject("Other").addComponent<MoveBehaviour>();
    // The second instance is asked straight after addComponent with no frame in between, so the
    // code has to be ready as soon as the component exists.
    EXPECT_EQ(second.GetBehaviourCode(), f.moveCode());
    EXPECT_EQ(f.field(*f.move, "behaviourCode").asInt(), f.moveCode());
}

TEST(BehaviourManager, WalkingStartsAsTheDefaultAndFlightSubscribes) {
    MovementFixture f;
    // One frame lets the components start, which is when they subscribe and walking registers as
    // default. Both end up in the behaviours list, but only walking is in charge.
    f.frames(1);
    EXPECT_EQ(f.manager->GetDefaultBehaviour(), f.moveCode());
    EXPECT_TRUE(f.manager->IsCurrentBehaviour(f.moveCode()));
    EXPECT_EQ(f.field(*f.manager, "behaviours").asArray().size(), 2u);
    EXPECT_EQ(f.manager->GetCamScript(), f.follow);
    EXPECT_NEAR(f.manager->colliderExtents().x, 0.3f, 1e-5f);
    // Scripts reach the follow camera the same way.
    Value cam;
    std::string err;
    ASSERT_TRUE(Registry::callOperation(*f.manager, *f.manager->type()->operation("GetCamScript"), Value(), &cam, err)) << err;
    EXPECT_EQ(cam.asComponent(), f.follow);
}

enum class Op { Default, Register, Unregister, Lock, Unlock };
// One call on the manager. The codes in the table are plain numbers with no component behind them,
// since registering and locking compare codes only.
struct Step {
    Op op;
    int code;
};
// The steps run in order on a fresh hero, then the state is compared. A locked value of 0 means
// that nobody holds the lock.
struct RuleCase {
    const char* name;
    std::vector<Step> steps;
    int current;
    int locked;
    // The code whose own lock does not count. With the lock held by 10, asking with 0 or 20
    // answers true and asking with 10 answers false.
    int lockQueryIgnoring;  // GetTempLockStatus(this) ...
    bool lockQueryResult;   // ... answers this
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes, so it must stay in the namespace of RuleCase.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ManagerRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ManagerRules, CurrentBehaviourAndLockFollowTheRules) {
    const RuleCase& c = GetParam();
    MovementFixture f(bareHero());
    BasicBehaviour& m = *f.manager;
    // No frame runs between the steps or before the checks, so each call must take effect
    // immediately.
    for (const Step& s : c.steps) {
        switch (s.op) {
            case Op::Default: m.RegisterDefaultBehaviour(s.code); break;
            case Op::Register: m.RegisterBehaviour(s.code); break;
            case Op::Unregister: m.UnregisterBehaviour(s.code); break;
            case Op::Lock: m.LockTempBehaviour(s.code); break;
            case Op::Unlock: m.UnlockTempBehaviour(s.code); break;
        }
    }
    EXPECT_EQ(m.currentBehaviourCode(), c.current);
    EXPECT_TRUE(m.IsCurrentBehaviour(c.current));
    EXPECT_EQ(m.lockedBehaviourCode(), c.locked);
    EXPECT_EQ(m.GetTempLockStatus(c.lockQueryIgnoring), c.lockQueryResult);

    // The same answers as a script gets them, the argument passed through.
    const TypeInfo& type = *m.type();
    const OperationInfo& lockQuery = *type.operation("GetTempLockStatus");
    const OperationInfo& currentQuery = *type.operation("IsCurrentBehaviour");
    for (const OperationInfo* op : {&lockQuery, &currentQuery}) {
        EXPECT_EQ(op->arg, ArgKind::Int) << op->name;
        EXPECT_TRUE(op->returnsValue) << op->name;
    }
    Value answer;
    std::string err;
    ASSERT_TRUE(Registry::callOperation(m, lockQuery, Value(c.lockQueryIgnoring), &answer, err)) << err;
    EXPECT_EQ(answer.asBool(), c.lockQueryResult);
    ASSERT_TRUE(Registry::callOperation(m, currentQuery, Value(c.current), &answer, err)) << err;
    EXPECT_TRUE(answer.asBool());
    // The codes in the table are multiples of ten, so one more than the current code matches none
    // of them. A true answer here would mean that the argument was lost on the way.
    ASSERT_TRUE(Registry::callOperation(m, currentQuery, Value(c.current + 1), &answer, err)) << err;
    EXPECT_FALSE(answer.asBool());
}

// Registering succeeds only while the default is current: after default 10 and register 20,
// registering 30 leaves 20. The lock is separate from this: with 10 locked, registering 20 still
// makes 20 current while 10 keeps the lock. The case names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    BehaviourManager, ManagerRules,
    ::testing::Values(
        RuleCase{"DefaultBecomesCurrent", {{Op::Default, 10}}, 10, 0, 0, false},
        RuleCase{"RegisterWhileDefaultIsCurrent", {{Op::Default, 10}, {Op::Register, 20}}, 20, 0, 0, false},
        RuleCase{"RegisterWhileAnotherIsCurrentDoesNothing",
                 {{Op::Default, 10}, {Op::Register, 20}, {Op::Register, 30}}, 20, 0, 0, false},
        RuleCase{"UnregisterCurrentGoesBackToDefault",
                 {{Op::Default, 10}, {Op::Register, 20}, {Op::Unregister, 20}}, 10, 0, 0, false},
        RuleCase{"UnregisterOfANonCurrentCodeDoesNothing",
                 {{Op::Default, 10}, {Op::Register, 20}, {Op::Unregister, 30}}, 20, 0, 0, false},
        RuleCase{"LockTaken", {{Op::Default, 10}, {Op::Lock, 10}}, 10, 10, 0, true},
        RuleCase{"OwnLockIsIgnoredWhenAsked", {{Op::Default, 10}, {Op::Lock, 10}}, 10, 10, 10, false},
        RuleCase{"ForeignLockCountsForOthers", {{Op::Default, 10}, {Op::Lock, 10}}, 10, 10, 20, true},
        RuleCase{"SecondLockWhileHeldDoesNothing", {{Op::Default, 10}, {Op::Lock, 10}, {Op::Lock, 20}}, 10, 10, 0,
                 true},
        RuleCase{"UnlockByANonHolderDoesNothing", {{Op::Default, 10}, {Op::Lock, 10}, {Op::Unlock, 20}}, 10, 10, 0,
                 true},
        RuleCase{"UnlockByTheHolderFrees", {{Op::Default, 10}, {Op::Lock, 10}, {Op::Unlock, 10}}, 10, 0, 0, false},
        RuleCase{"LockDoesNotStopRegistering", {{Op::Default, 10}, {Op::Lock, 10}, {Op::Register, 20}}, 20, 10, 20,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BehaviourManager, OverrideListRules) {
    MovementFixture f(bareHero(), registerProbes);
    auto& walk = f.hero->addComponent<ProbeWalk>();
    auto& flyProbe = f.hero->addComponent<ProbeFly>();
    f.manager->SubscribeBehaviour(&walk);
    f.manager->SubscribeBehaviour(&flyProbe);
    f.manager->RegisterDefaultBehaviour(walk.GetBehaviourCode());

    EXPECT_FALSE(f.manager->IsOverriding());
    EXPECT_TRUE(f.manager->OverrideWithBehaviour(&flyProbe));
    EXPECT_EQ(walk.overrideCalls, 1);  // the one in charge is told
    EXPECT_EQ(flyProbe.overrideCalls, 0);
    EXPECT_FALSE(f.manager->OverrideWithBehaviour(&flyProbe));  // already overriding
    EXPECT_TRUE(f.manager->OverrideWithBehaviour(&walk));
    EXPECT_EQ(walk.overrideCalls, 1);  // only the first override tells
    EXPECT_TRUE(f.manager->IsOverriding());
    EXPECT_TRUE(f.manager->IsOverriding(&walk));

    // Both probes are in the list by now. Revoking answers true only for one that was in it, and
    // taking walk out leaves flyProbe overriding until its own revoke.
    EXPECT_TRUE(f.manager->RevokeOverridingBehaviour(&walk));
    EXPECT_FALSE(f.manager->RevokeOverridingBehaviour(&walk));
    EXPECT_FALSE(f.manager->IsOverriding(&walk));
    EXPECT_TRUE(f.manager->RevokeOverridingBehaviour(&flyProbe));
    EXPECT_FALSE(f.manager->IsOverriding());

    // A disabled current behaviour is not told.
    walk.setEnabled(false);
    // The list is empty again, so this counts as a first override and would raise walk's count to
    // 2 if walk were enabled.
    EXPECT_TRUE(f.manager->OverrideWithBehaviour(&flyProbe));
    EXPECT_EQ(walk.overrideCalls, 1);
}

TEST(BehaviourManager, PhysicsAndAfterFrameStepsGoToTheBehaviourInCharge) {
    MovementFixture f(bareHero(), registerProbes);
    auto& walk = f.hero->addComponent<ProbeWalk>();
    auto& flyProbe = f.hero->addComponent<ProbeFly>();
    f.manager->SubscribeBehaviour(&walk);
    f.manager->SubscribeBehaviour(&flyProbe);
    f.manager->RegisterDefaultBehaviour(walk.GetBehaviourCode());
    // Clears the four step counters so that each phase counts its own frames only.
    auto reset = [&] { walk.fixedCalls = walk.lateCalls = flyProbe.fixedCalls = flyProbe.lateCalls = 0; };

    // The current one only, once per physics step and once per frame.
    f.stepCounter->steps = 0;
    f.frames(30);
    // Compared with the fixture's own count because a frame may hold no physics step or more than
    // one. After-frame calls come exactly once a frame, hence the plain 30 below.
    EXPECT_EQ(walk.fixedCalls, f.stepCounter->steps);
    EXPECT_EQ(walk.lateCalls, 30);
    EXPECT_EQ(flyProbe.fixedCalls, 0);
    EXPECT_EQ(flyProbe.lateCalls, 0);

    f.manager->RegisterBehaviour(flyProbe.GetBehaviourCode());
    reset();
    f.frames(6);
    EXPECT_EQ(walk.fixedCalls, 0);
    EXPECT_GT(flyProbe.fixedCalls, 0);
    EXPECT_EQ(flyProbe.lateCalls, 6);

    // Overriding wins over the current one, unless a lock is held.
    f.manager->OverrideWithBehaviour(&walk);
    reset();
    f.frames(6);
    EXPECT_GT(walk.fixedCalls, 0);
    EXPECT_EQ(walk.lateCalls, 6);
    EXPECT_EQ(flyProbe.fixedCalls, 0);
    // The lock is held by walk, yet the steps go to flyProbe, the current behaviour. A lock
    // suspends overriding; it does not put its holder in charge.
    f.manager->LockTempBehaviour(walk.GetBehaviourCode());
    reset();
    f.frames(6);
    EXPECT_EQ(walk.fixedCalls, 0);
    EXPECT_GT(flyProbe.fixedCalls, 0);
    EXPECT_EQ(flyProbe.lateCalls, 6);
    f.manager->UnlockTempBehaviour(walk.GetBehaviourCode());
    f.manager->RevokeOverridingBehaviour(&walk);

    // With the current behaviour switched off nobody runs, gravity comes back on
    // and the hero turns towards the last direction.
    flyProbe.setEnabled(false);
    // Gravity is switched off first so that the check below can see the manager switch it on. The
    // turn is gradual, so six frames need only show that it has begun.
    f.body->setUseGravity(false);
    f.manager->SetLastDirection(Vec3(1.f, 0.f, 0.f));
    reset();
    f.frames(6);
    EXPECT_EQ(walk.fixedCalls + flyProbe.fixedCalls, 0);
    EXPECT_EQ(walk.lateCalls + flyProbe.lateCalls, 0);
    EXPECT_TRUE(f.body->useGravity);
    EXPECT_GT(f.hero->transform().forward().x, 0.1f);

    // While something overrides, an idle step does not touch gravity.
    f.manager->OverrideWithBehaviour(&walk);
    // Walk is disabled and revoked so that flyProbe, already the current behaviour, becomes the
    // only one overriding as well.
    walk.setEnabled(false);
    f.manager->RevokeOverridingBehaviour(&walk);
    flyProbe.setEnabled(true);
    f.manager->OverrideWithBehaviour(&flyProbe);
    f.body->setUseGravity(false);
    reset();
    f.frames(6);
    EXPECT_GT(flyProbe.fixedCalls, 0);
    EXPECT_FALSE(f.body->useGravity);
}

TEST(BehaviourManager, SprintAndCarryingNeedMovementAndEveryBehavioursConsent) {
    MovementFixture f(bareHero(), registerProbes);
    auto& walk = f.hero->addComponent<ProbeWalk>();
    f.manager->SubscribeBehaviour(&walk);
    f.manager->RegisterDefaultBehaviour(walk.GetBehaviourCode());
    // Set so that the IsPatinet answers below depend on movement and consent alone.
    GameConstants::isPatient = true;
    f.hold("Sprint", true);
    f.frames(2);
    EXPECT_TRUE(f.manager->sprintHeld());
    EXPECT_FALSE(f.manager->IsSprinting());  // both axes at 0
    EXPECT_FALSE(f.manager->IsPatinet());

    // Half a push on one axis is enough to count as moving. The sprint button has been held since
    // before the first check.
    f.setAxes(0.f, 0.5f);
    f.frames(1);
    EXPECT_TRUE(f.manager->IsSprinting());
    EXPECT_TRUE(f.manager->IsPatinet());
    EXPECT_FLOAT_EQ(f.follow->targetFOVValue(), 100.f);  // sprintFOV asked of the camera
    EXPECT_TRUE(f.manager->fovChanged());

    auto& refuser = f.hero->addComponent<ProbeFly>();
    refuser.sprintAllowed = false;
    f.manager->SubscribeBehaviour(&refuser);
    // The button, the axes and walk's consent are unchanged, so the single refusal accounts for
    // every answer that flips.
    f.frames(1);
    EXPECT_FALSE(f.manager->CanSprint());
    EXPECT_FALSE(f.manager->IsSprinting());
    EXPECT_FALSE(f.manager->IsPatinet());
    EXPECT_FLOAT_EQ(f.follow->targetFOVValue(), 60.f);  // back to the default
    EXPECT_FALSE(f.manager->fovChanged());
}

TEST(BehaviourManager, RepositioningDropsTheVerticalComponentAndLevelsTheHero) {
    MovementFixture f(bareHero());
    f.frames(1);
    // A flight that ended climbing: the hero pitched up 45 degrees.
    f.body->moveRotation(lookRotation(Vec3(0.f, 1.f, 1.f)));
    // Repositioning must store the flattened direction, (0, 1, 1) becoming (0, 0, 1), as well as
    // turn towards it. Otherwise the hero would keep aiming at the climb.
    f.manager->SetLastDirection(Vec3(0.f, 1.f, 1.f));
    f.manager->Repositioning();
    EXPECT_EQ(f.manager->GetLastDirection(), Vec3(0.f, 0.f, 1.f));
    // One call turns by turnSmoothing of the way.
    EXPECT_NEAR(angleBetween(f.body->rotation() * kForward, Vec3(0.f, 1.f, 1.f)), 45.f * 0.06f, 0.05f);
    // Each call covers 0.06 of the angle still left: the first turns 2.7 of the 45 degrees, and
    // after 200 more less than a thousandth of a degree remains.
    for (int i = 0; i < 200; ++i) f.manager->Repositioning();
    EXPECT_NEAR((f.body->rotation() * kForward).y, 0.f, 1e-3f);
    EXPECT_NEAR((f.body->rotation() * kUp).y, 1.f, 1e-3f);

    // A zero direction leaves the hero alone; so does a straight-up one, once dropped.
    const Quat before = f.body->rotation();
    f.manager->SetLastDirection(Vec3(0.f));
    f.manager->Repositioning();
    f.manager->SetLastDirection(Vec3(0.f, 2.f, 0.f));
    f.manager->Repositioning();
    EXPECT_EQ(f.manager->GetLastDirection(), Vec3(0.f));
    // The dot product of two unit quaternions is 1 when they are the same rotation, so neither
    // call has turned the body.
    EXPECT_NEAR(glm::dot(before, f.body->rotation()), 1.f, 1e-5f);
}

TEST(BehaviourManager, GroundedOnlyNearSolidGround) {
    MovementFixture f(bareHero());
    f.frames(2);
    EXPECT_TRUE(f.manager->IsGrounded());
    EXPECT_TRUE(f.anim->getBool("Grounded"));
    // The hero is moved without running a frame, so IsGrounded has to probe the ground at the
    // moment of the call.
    f.hero->transform().setPosition(Vec3(0.f, 0.15f, 0.f));
    EXPECT_TRUE(f.manager->IsGrounded());  // within 0.2 of the feet
    f.hero->transform().setPosition(Vec3(0.f, 0.3f, 0.f));
    EXPECT_FALSE(f.manager->IsGrounded());

    // A trigger volume under the feet is no ground.
    Object& zone = f.scene().createObject("Zone");
    // The box is 1 high and centred at 10, so its top is at 10.5 and feet at 10.55 are well within
    // the 0.2 reach. Only the trigger flag changes between the two checks.
    zone.transform().setLocalPosition(Vec3(0.f, 10.f, 0.f));
    auto& box = zone.addComponent<BoxCollider>();
    box.setSize(Vec3(4.f, 1.f, 4.f));
    box.setTrigger(true);
    f.hero->transform().setPosition(Vec3(0.f, 10.55f, 0.f));
    EXPECT_FALSE(f.manager->IsGrounded());
    box.setTrigger(false);
    EXPECT_TRUE(f.manager->IsGrounded());
}

}  // namespace
}  // namespace bp::test
