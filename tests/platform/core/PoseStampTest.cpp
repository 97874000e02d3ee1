// Pose stamps: every way of changing an object's world pose or scale stamps it and
// everything beneath it, and nothing else, so a system that opened a stamp sees
// exactly what moved since.
#include <gtest/gtest.h>

#include <functional>

#include "Probe.h"
#include "platform/core/Math.h"

namespace bp::test {
namespace {

// A parent with a child and a grandchild, a sibling of the parent, and a spare
// parent to move things under.
struct Tree {
    EngineFixture f;
    Object& parent = f.scene().createObject("Parent");
    Object& child = f.scene().createObject("Child", &parent);
    Object& grandchild = f.scene().createObject("Grandchild", &child);
    Object& sibling = f.scene().createObject("Sibling");
    Object& spare = f.scene().createObject("Spare");
};

TEST(PoseStamp, EveryPoseChangeStampsTheObjectAndWhatIsBeneathIt) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        bool parentStamped;  // the child and grandchild always are
    };
    const Case cases[] = {
        {"the parent moved", [](Tree& t) { t.parent.transform().setPosition(Vec3(1.f, 0.f, 0.f)); }, true},
        {"the parent moved locally", [](Tree& t) { t.parent.transform().setLocalPosition(Vec3(1.f)); }, true},
        {"the parent turned", [](Tree& t) { t.parent.transform().setRotation(quatFromEuler(Vec3(0.f, 30.f, 0.f))); }, true},
        {"the parent turned locally", [](Tree& t) { t.parent.transform().setLocalRotation(quatFromEuler(Vec3(10.f))); }, true},
        {"the parent turned by angles", [](Tree& t) { t.parent.transform().setLocalEulerAngles(Vec3(0.f, 5.f, 0.f)); }, true},
        {"the parent rotated", [](Tree& t) { t.parent.transform().rotate(Vec3(0.f, 15.f, 0.f)); }, true},
        {"the parent pushed", [](Tree& t) { t.parent.transform().translate(Vec3(0.f, 0.f, 2.f)); }, true},
        {"the parent looked away", [](Tree& t) { t.parent.transform().lookAt(Vec3(5.f, 0.f, 5.f)); }, true},
        {"the parent scaled", [](Tree& t) { t.parent.transform().setLocalScale(Vec3(2.f)); }, true},
        {"the child moved under the spare", [](Tree& t) { t.child.setParent(&t.spare); }, false},
        {"the child moved", [](Tree& t) { t.child.transform().setLocalPosition(Vec3(0.f, 1.f, 0.f)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        // A write stamps at once, and a second write in the same stamp costs nothing
        // more; both must hold after a stamp was opened since the tree was made.
        const std::uint64_t since = Object::openPoseStamp();
        EXPECT_LT(t.parent.poseStamp(), since);
        c.change(t);
        EXPECT_EQ(t.parent.poseStamp() >= since, c.parentStamped);
        EXPECT_GE(t.child.poseStamp(), since);
        EXPECT_GE(t.grandchild.poseStamp(), since);
        EXPECT_LT(t.sibling.poseStamp(), since) << "an object beside the change is left alone";
        EXPECT_LT(t.spare.poseStamp(), since);

    }
}

TEST(PoseStamp, WhatComesUnderAnObjectStampedAlreadyIsStampedToo) {
    Tree t;
    const std::uint64_t since = Object::openPoseStamp();
    t.parent.transform().setLocalPosition(Vec3(3.f));
    // The parent holds this stamp already, so its next write stops at once; what
    // came beneath it in between must not be missed.
    t.sibling.setParent(&t.parent);
    Object& late = t.f.scene().createObject("Late", &t.grandchild);
    t.parent.transform().setLocalPosition(Vec3(4.f));
    EXPECT_GE(t.sibling.poseStamp(), since);
    EXPECT_GE(late.poseStamp(), since);
    EXPECT_LT(t.spare.poseStamp(), since);
}

// Counts what an object's listener is told.
struct Heard final : PoseListener {
    int times = 0;
    void poseChanged(Object&) override { ++times; }
};

// A listener hears of its object's moves, its ancestors' and moves in the tree, once
// per stamp however often the object moves, and again once a stamp was opened.
TEST(PoseStamp, AListenerHearsOfEachMoveOncePerStamp) {
    Tree t;
    Heard onChild, onSibling;
    t.child.setPoseListener(&onChild);
    t.sibling.setPoseListener(&onSibling);
    Object::openPoseStamp();
    t.child.transform().setLocalPosition(Vec3(1.f));
    t.child.transform().setLocalRotation(quatFromEuler(Vec3(0.f, 20.f, 0.f)));
    t.parent.transform().setLocalScale(Vec3(2.f));
    EXPECT_EQ(onChild.times, 1) << "three changes in one stamp are one";
    EXPECT_EQ(onSibling.times, 0);

    Object::openPoseStamp();
    t.parent.transform().translate(Vec3(0.f, 1.f, 0.f));
    EXPECT_EQ(onChild.times, 2) << "the parent's move is the child's";
    Object::openPoseStamp();
    t.child.setParent(&t.spare);
    EXPECT_EQ(onChild.times, 3) << "a move in the tree";
    t.sibling.setParent(&t.child);
    EXPECT_EQ(onSibling.times, 1) << "coming under an object already stamped in this stamp";
    EXPECT_EQ(onChild.times, 3);

    t.child.setPoseListener(nullptr);
    Object::openPoseStamp();
    t.child.transform().setLocalPosition(Vec3(2.f));
    EXPECT_EQ(onChild.times, 3) << "a listener taken back hears nothing";
    EXPECT_EQ(onSibling.times, 2);
    t.sibling.setPoseListener(nullptr);
}

}  // namespace
}  // namespace bp::test
